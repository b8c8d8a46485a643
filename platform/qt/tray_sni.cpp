// The notification area as a StatusNotifierItem (through QSystemTrayIcon), where a host
// on the session bus is there and no XEmbed tray manager is.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "context.h"
#include "tray.h"

namespace qtbackend::tray {

namespace {

const char* const kWatcher = "org.kde.StatusNotifierWatcher";
// The sizes of the icon the item offers its host, beside the 16-pixel image.
constexpr int kHostSizes[] = {22, 24, 32, 48, 64};

bool SessionBusConfigured() {
  // Without an address a bus library may start a bus of its own; we never want that.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return std::strncmp(address, "disabled:", 9) != 0;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

bool QueryHost() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcher)) {
    return false;
  }
  QDBusInterface watcher(kWatcher, "/StatusNotifierWatcher", kWatcher, bus);
  const QVariant registered = watcher.property("IsStatusNotifierHostRegistered");
  return !registered.isValid() || registered.toBool();
}

class SniIcon final : public IconView {
 public:
  explicit SniIcon(Key key) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [key](QSystemTrayIcon::ActivationReason reason) {
                       switch (reason) {
                         case QSystemTrayIcon::Trigger:
                           DeliverMouse(key, WM_LBUTTONDOWN);
                           DeliverMouse(key, WM_LBUTTONUP);
                           break;
                         case QSystemTrayIcon::Context:
                           DeliverMouse(key, WM_RBUTTONDOWN);
                           DeliverMouse(key, WM_RBUTTONUP);
                           break;
                         case QSystemTrayIcon::MiddleClick:
                           DeliverMouse(key, WM_MBUTTONDOWN);
                           DeliverMouse(key, WM_MBUTTONUP);
                           break;
                         case QSystemTrayIcon::DoubleClick:
                           DeliverMouse(key, WM_LBUTTONDBLCLK);
                           break;
                         default:
                           break;
                       }
                     });
  }
  void Update(const QImage& image, const std::vector<QImage>& larger, const QString& tip) override {
    // Every size the host may ask for, each drawn for its size: the host picks one
    // instead of scaling the 16-pixel image.
    QIcon icon(QPixmap::fromImage(image));
    for (const QImage& sized : larger) {
      if (std::find(std::begin(kHostSizes), std::end(kHostSizes), sized.width()) !=
          std::end(kHostSizes)) {
        icon.addPixmap(QPixmap::fromImage(sized));
      }
    }
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
  }

 private:
  QSystemTrayIcon icon_;
};

}  // namespace

SniHost::SniHost() = default;
SniHost::~SniHost() = default;

void SniHost::Start() {
  if (!SessionBusConfigured()) {
    return;
  }
  present_ = QueryHost();
  watcher_ = std::make_unique<QDBusServiceWatcher>(
      kWatcher, QDBusConnection::sessionBus(),
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, [this] {
    present_ = QueryHost();
    if (present_ && Context::Get().Tray().XEmbed().Manager() == XCB_NONE) {
      AnnounceNewNotificationArea();
    }
  });
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, [this] {
    present_ = false;
    Context::Get().Tray().Forget(/*xembed=*/false);
    NotificationAreaChanged();
  });
}

std::unique_ptr<IconView> SniHost::MakeIcon(Key key) {
  return std::make_unique<SniIcon>(key);
}

}  // namespace qtbackend::tray
