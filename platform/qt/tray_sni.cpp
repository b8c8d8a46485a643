// The notification area as a StatusNotifierItem (through QSystemTrayIcon), the route
// taken first wherever a StatusNotifierWatcher on the session bus has a host registered.
// The item's menu is the component's own popup menu, which Qt exports over dbusmenu.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QMenu>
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
const char* const kWatcherPath = "/StatusNotifierWatcher";
// The first answer is waited for, so that a desktop with a host never sees the window
// that start-up shows where there is no notification area; later ones are not.
constexpr int kFirstQueryMs = 2000;
constexpr int kQueryMs = 5000;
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

QDBusMessage HostQuery() {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath,
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QString::fromLatin1(kWatcher) << QStringLiteral("IsStatusNotifierHostRegistered");
  return get;
}

// A watcher that answers says whether a host is registered; one without the property
// (an older watcher) is taken to have its host; no watcher, or none answering, has none.
bool HostRegistered(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ReplyMessage) {
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
  }
  const QString error = reply.errorName();
  return error == "org.freedesktop.DBus.Error.UnknownProperty" ||
         error == "org.freedesktop.DBus.Error.InvalidArgs";
}

class SniIcon final : public IconView {
 public:
  explicit SniIcon(Key key) : key_(key) {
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
    // A host about to show the menu: the component's menu, as it is now.
    QObject::connect(&menu_, &QMenu::aboutToShow,
                     [key] { Context::Get().Tray().AskMenu(key, -1); });
    icon_.setContextMenu(&menu_);
    // Its rows before any host asks, for hosts that fetch the menu once.
    Context::Get().Tray().AskMenu(key, -1);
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

  void SetMenu(const std::vector<MenuEntry>& entries) override {
    if (entries == entries_) {
      return;  // hosts hear of a layout change only when there is one
    }
    entries_ = entries;
    menu_.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].separator) {
        menu_.addSeparator();
        continue;
      }
      QAction* action = menu_.addAction(entries[i].caption);
      const Key key = key_;
      const int index = static_cast<int>(i);
      // The host's choice is the component's menu answering with this item.
      QObject::connect(action, &QAction::triggered,
                       [key, index] { Context::Get().Tray().AskMenu(key, index); });
    }
  }

 private:
  Key key_;
  std::vector<MenuEntry> entries_;
  // Before the icon, which refers to it until it goes.
  QMenu menu_;
  QSystemTrayIcon icon_;
};

}  // namespace

SniHost::SniHost() = default;
SniHost::~SniHost() = default;

void SniHost::Start() {
  if (!SessionBusConfigured()) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  requery_.setSingleShot(true);
  requery_.setInterval(0);
  QObject::connect(&requery_, &QTimer::timeout, [this] { Query(); });
  watcher_ = std::make_unique<QDBusServiceWatcher>(kWatcher, bus,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                   [this](const QString&, const QString& old_owner, const QString& new_owner) {
                     // Items registered with a watcher that went went with it.
                     if (!old_owner.isEmpty()) {
                       SetPresent(false);
                     }
                     if (!new_owner.isEmpty()) {
                       Query();
                     }
                   });
  // A host that registers after its watcher appeared, or one that leaves.
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
    bus.connect(kWatcher, kWatcherPath, kWatcher, signal, &requery_, SLOT(start()));
  }
  if (bus.interface()->isServiceRegistered(kWatcher)) {
    present_ = HostRegistered(bus.call(HostQuery(), QDBus::Block, kFirstQueryMs));
  }
}

void SniHost::Query() {
  const unsigned serial = ++query_serial_;
  auto* pending = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(HostQuery(), kQueryMs), &queries_);
  QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                   [this, serial](QDBusPendingCallWatcher* call) {
                     call->deleteLater();
                     if (serial == query_serial_) {  // else a later change asked again
                       SetPresent(HostRegistered(call->reply()));
                     }
                   });
}

void SniHost::SetPresent(bool present) {
  if (present == present_) {
    return;
  }
  present_ = present;
  Context::Get().Tray().DesktopChanged(/*new_manager=*/false);
}

std::unique_ptr<IconView> SniHost::MakeIcon(Key key) {
  return std::make_unique<SniIcon>(key);
}

}  // namespace qtbackend::tray
