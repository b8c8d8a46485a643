// The StatusNotifierItem route: whether a watcher on the session bus has a host that shows
// our items, followed on a connection of our own, which we make again when the bus goes
// and comes back. The items themselves: sni_item.cpp.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "sni_item.h"
#include "tray.h"

namespace qtbackend::tray {

namespace {

const char* const kConnection = "vellomira-notification-area";
// The first answer is waited for, so that a desktop with a host never sees the window
// that start-up shows where there is no notification area; later ones are not.
constexpr int kFirstQueryMs = 2000;
constexpr int kQueryMs = 5000;
// While the bus is away, how often we try its address again.
constexpr int kReconnectMs = 2000;

bool SessionBusConfigured() {
  // Without an address a bus library may start a bus of its own; we never want that.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') {
    return std::strncmp(address, "disabled:", 9) != 0;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

QDBusConnection Bus() {
  return QDBusConnection(QString::fromLatin1(kConnection));
}

QDBusMessage HostQuery() {
  return WatcherPropertyQuery("IsStatusNotifierHostRegistered");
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

}  // namespace

SniHost::SniHost() = default;

SniHost::~SniHost() {
  parked_.clear();
  watcher_.reset();
  queries_.reset();
  if (connected_) {
    QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
  }
}

void SniHost::Start() {
  configured_ = SessionBusConfigured();
  if (!configured_) {
    return;
  }
  requery_.setSingleShot(true);
  requery_.setInterval(0);
  QObject::connect(&requery_, &QTimer::timeout, [this] {
    // A host registered or left: a watcher that showed nothing may show us now; its
    // answer tells.
    refused_ = false;
    parked_.clear();
    Query();
  });
  items_.setSingleShot(true);
  items_.setInterval(0);
  QObject::connect(&items_, &QTimer::timeout, [this] { CheckForwarder(/*baseline=*/false); });
  lost_.setSingleShot(true);
  lost_.setInterval(0);
  QObject::connect(&lost_, &QTimer::timeout, [this] { Lost(); });
  reconnect_.setInterval(kReconnectMs);
  QObject::connect(&reconnect_, &QTimer::timeout, [this] {
    if (Connect()) {
      reconnect_.stop();
      Query();
      CheckForwarder(/*baseline=*/true);
    }
  });
  if (!Connect()) {
    return;  // a session bus named but not there: not looked for again
  }
  QDBusConnection bus = Bus();
  if (bus.interface()->isServiceRegistered(kWatcher)) {
    host_ = HostRegistered(bus.call(HostQuery(), QDBus::Block, kFirstQueryMs));
  }
  reported_ = Present();
  CheckForwarder(/*baseline=*/true);
}

bool SniHost::Connect() {
  const QString name = QString::fromLatin1(kConnection);
  QDBusConnection::disconnectFromBus(name);
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(name);
    return false;
  }
  connected_ = true;
  queries_ = std::make_unique<QObject>();
  watcher_ = std::make_unique<QDBusServiceWatcher>(kWatcher, bus,
                                                   QDBusServiceWatcher::WatchForOwnerChange);
  QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                   [this](const QString&, const QString& old_owner, const QString& new_owner) {
                     // Items registered with a watcher that went went with it; a new one
                     // is asked afresh.
                     refused_ = false;
                     parked_.clear();
                     if (!old_owner.isEmpty()) {
                       host_ = false;
                       Changed();
                     }
                     if (!new_owner.isEmpty()) {
                       Query();
                       CheckForwarder(/*baseline=*/true);
                     }
                   });
  // A host that registers after its watcher appeared, or one that leaves.
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
    host_changed_.Listen(bus, kWatcher, kWatcherPath, kWatcher, signal);
  }
  // An item registered: perhaps the XEmbed manager's, for an icon it took.
  item_registered_.Listen(bus, kWatcher, kWatcherPath, kWatcher, "StatusNotifierItemRegistered");
  // The bus's own word that it is gone (the daemon ended or the socket broke).
  bus_lost_.Listen(bus, QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                   "Disconnected");
  return true;
}

void SniHost::Lost() {
  if (!connected_) {
    return;
  }
  connected_ = false;
  parked_.clear();
  watcher_.reset();
  queries_.reset();  // their answers will not come
  ++query_serial_;
  QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
  reconnect_.start();
  Changed();
}

void SniHost::Refused(Key key) {
  if (!connected_) {
    return;
  }
  if (std::unique_ptr<IconView> view = Context::Get().Tray().TakeSniView(key)) {
    parked_.push_back(std::move(view));
  }
  refused_ = true;
  Changed();
}

void SniHost::Read() {
  if (!refused_) {
    return;
  }
  // The components add their icons again; the parked items make way for them.
  refused_ = false;
  parked_.clear();
  Changed();
}

void SniHost::Query() {
  if (!connected_) {
    return;
  }
  const unsigned serial = ++query_serial_;
  auto* pending =
      new QDBusPendingCallWatcher(Bus().asyncCall(HostQuery(), kQueryMs), queries_.get());
  QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                   [this, serial](QDBusPendingCallWatcher* call) {
                     call->deleteLater();
                     if (serial == query_serial_) {  // else a later change asked again
                       SetPresent(HostRegistered(call->reply()));
                     }
                   });
}

void SniHost::CheckForwarder(bool baseline) {
  const uint32_t pid = Context::Get().Tray().XEmbed().ManagerPid();
  if (!connected_ || pid == 0 || Context::Get().Tray().XEmbed().Forwards()) {
    return;
  }
  // Still the manager asked about, and not known yet to forward.
  const auto asked = [pid] {
    const XEmbedHost& xembed = Context::Get().Tray().XEmbed();
    return xembed.ManagerPid() == pid && !xembed.Forwards();
  };
  auto* list = new QDBusPendingCallWatcher(
      Bus().asyncCall(WatcherPropertyQuery("RegisteredStatusNotifierItems"), kQueryMs),
      queries_.get());
  QObject::connect(list, &QDBusPendingCallWatcher::finished, [this, pid, asked, baseline](
                                                                 QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (!asked()) {
      return;
    }
    const QStringList items = WatcherItems(call->reply());
    // Only items that came after the first look at this manager and watcher count: those
    // a panel that also owns a tray manager had of its own before are no evidence.
    const QStringList before = known_items_;
    known_items_ = items;
    if (baseline || known_for_ != pid) {
      known_for_ = pid;
      return;
    }
    // Each entry is "service" or "service/path"; the bus names each service's process.
    for (const QString& item : items) {
      if (before.contains(item)) {
        continue;
      }
      const QString service = item.section('/', 0, 0);
      if (service.isEmpty()) {
        continue;
      }
      QDBusMessage ask = QDBusMessage::createMethodCall(
          "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
          "GetConnectionUnixProcessID");
      ask << service;
      auto* owner = new QDBusPendingCallWatcher(Bus().asyncCall(ask, kQueryMs), queries_.get());
      QObject::connect(owner, &QDBusPendingCallWatcher::finished,
                       [pid, asked](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         const QDBusMessage reply = answer->reply();
                         if (asked() && reply.type() == QDBusMessage::ReplyMessage &&
                             reply.arguments().value(0).toUInt() == pid) {
                           Context::Get().Tray().XEmbed().SetForwards();
                         }
                       });
    }
  });
}

void SniHost::SetPresent(bool host) {
  host_ = host;
  Changed();
}

void SniHost::Changed() {
  if (Present() != reported_) {
    reported_ = Present();
    Context::Get().Tray().DesktopChanged(/*new_manager=*/false);
  }
}

std::unique_ptr<IconView> SniHost::MakeIcon(Key key) {
  return MakeSniIcon(key, {[this](Key refused) { Refused(refused); }, [this] { Read(); }});
}

}  // namespace qtbackend::tray
