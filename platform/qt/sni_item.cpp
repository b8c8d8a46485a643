// The StatusNotifierItem of one icon, and its menu beside it.
#include "sni_item.h"

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "context.h"
#include "dbusmenu.h"

namespace qtbackend::tray {

namespace {

const char* const kItemPath = "/StatusNotifierItem";
const char* const kItemInterface = "org.kde.StatusNotifierItem";
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kId = "vellomira";
const char* const kTitle = "Vellomira";
constexpr int kCallMs = 5000;
// A host that draws the menu itself and then sends an activation as well (the second
// press of a double press, which closes its menu): that press has had its menu.
constexpr qint64 kHostMenuEchoMs = 500;
// Plasma activates an item on a left press whatever ItemIsMenu says, and shows the item's
// menu itself when the activation fails (as for items that have no activation): ours
// fails, and a host that then shows the menu asks for it within moments; one that does
// not (lxqt-panel 1.2, which activates and leaves it at that) gets our popup after this.
constexpr int kHostFallbackMs = 300;
// A host reads a new item's properties as soon as it hears of it (a panel still starting
// within a few seconds); a watcher whose hosts never do has nobody who shows the item.
constexpr int kHostReadMs = 15000;

QByteArray NetworkOrderArgb(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QByteArray bytes;
  bytes.reserve(argb.width() * argb.height() * 4);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = line[x];
      bytes.append(static_cast<char>(qAlpha(p)));
      bytes.append(static_cast<char>(qRed(p)));
      bytes.append(static_cast<char>(qGreen(p)));
      bytes.append(static_cast<char>(qBlue(p)));
    }
  }
  return bytes;
}

ItemToolTip ToolTipOf(const ItemLook& look) {
  return {QString(), IconPixmaps(look.image, look.larger), look.tip, look.description};
}

class ItemObject;

// The icon view: the connection, the item and its menu, and the registration.
class SniIcon final : public IconView {
 public:
  SniIcon(Key key, ItemNews news);
  ~SniIcon() override;

  void Update(const QImage& image, const std::vector<QImage>& larger,
              const QString& tip) override;
  void DescriptionChanged() override;

  const ItemLook& Look() const { return look_; }
  // `reader` (its connection's unique name) read the item's properties: a host shows it.
  void Read(const QString& reader) {
    if (!reader.isEmpty() && !readers_.watchedServices().contains(reader)) {
      readers_.addWatchedService(reader);
    }
    read_once_ = true;
    unread_.stop();
    if (refused_) {
      refused_ = false;
      Post([read = news_.read, alive = alive_] {
        if (*alive) {
          read();
        }
      });
    }
  }
  // The host asks the item to act: Activate, ContextMenu or SecondaryActivate.
  void Act(const QString& method, QPoint at);

 private:
  void Register();
  void CheckListed();
  void Signal(const char* name);
  void Refuse();

  Key key_;
  ItemNews news_;
  bool refused_ = false;
  QString connection_name_;
  QString service_;
  QDBusConnection bus_;
  ItemLook look_;
  bool menu_open_ = false;
  QElapsedTimer menu_closed_;
  QElapsedTimer menu_asked_;
  bool read_once_ = false;
  QTimer unread_;
  // Those who read the item, followed until they leave the bus. When the last has gone
  // (the panel ended), the item waits for a reader again as a new one does: a watcher
  // that outlives its panel keeps the item listed and says all the same that a host is
  // there, and nobody else would tell us that nobody shows the item.
  QDBusServiceWatcher readers_;
  // An activation waiting to see whether the host shows the menu itself.
  QTimer activation_;
  QPoint activation_at_;
  std::unique_ptr<ItemObject> item_;
  std::unique_ptr<DbusMenu> menu_;
  // The parent of the pending calls: none outlives the icon.
  std::unique_ptr<QObject> calls_;
  // False once the icon is gone: a refusal posted before then is about an icon no more.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class ItemObject final : public QDBusVirtualObject {
 public:
  explicit ItemObject(SniIcon& icon) : icon_(icon) {}

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierItem\">"
        "<property name=\"Category\" type=\"s\" access=\"read\"/>"
        "<property name=\"Id\" type=\"s\" access=\"read\"/>"
        "<property name=\"Title\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"s\" access=\"read\"/>"
        "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
        "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
        "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>"
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
        "<property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>"
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
        "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
        "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
        "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/>"
        "<signal name=\"NewAttentionIcon\"/><signal name=\"NewOverlayIcon\"/>"
        "<signal name=\"NewToolTip\"/>"
        "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.type() != QDBusMessage::MethodCallMessage) {
      return false;
    }
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == kProperties) {
      icon_.Read(message.service());
      const QVariantMap all = ItemProperties(icon_.Look(), DbusMenu::kPath);
      if (member == "GetAll") {
        connection.send(message.createReply(QVariant::fromValue(all)));
      } else if (member == "Get" && all.contains(args.value(1).toString())) {
        connection.send(message.createReply(
            QVariant::fromValue(QDBusVariant(all.value(args.value(1).toString())))));
      } else {
        connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownProperty",
                                                 "No such property"));
      }
      return true;
    }
    if (member == "Activate") {
      // The item is a menu: it has no activation of its own (see kHostFallbackMs).
      connection.send(message.createErrorReply("org.freedesktop.DBus.Error.NotSupported",
                                               "The item is a menu"));
      icon_.Act(member, QPoint(args.value(0).toInt(), args.value(1).toInt()));
      return true;
    }
    if (member == "ContextMenu" || member == "SecondaryActivate") {
      connection.send(message.createReply());
      icon_.Act(member, QPoint(args.value(0).toInt(), args.value(1).toInt()));
      return true;
    }
    if (member == "Scroll") {
      connection.send(message.createReply());
      return true;
    }
    connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                             QStringLiteral("No method %1").arg(member)));
    return true;
  }

 private:
  SniIcon& icon_;
};

SniIcon::SniIcon(Key key, ItemNews news)
    : key_(key),
      news_(std::move(news)),
      connection_name_(QStringLiteral("vellomira-item-%1").arg(reinterpret_cast<quintptr>(this))),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name_)),
      calls_(std::make_unique<QObject>()) {
  static unsigned serial = 0;
  service_ = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(++serial);
  look_.description = Context::Get().Tray().Description(key);
  if (!bus_.isConnected() || !bus_.registerService(service_)) {
    Refuse();
    return;
  }
  item_ = std::make_unique<ItemObject>(*this);
  bus_.registerVirtualObject(kItemPath, item_.get());
  menu_ = std::make_unique<DbusMenu>(
      bus_, MenuSource{
                [key] { return Context::Get().Tray().MenuRows(key); },
                [key](int index) { Context::Get().Tray().ChooseMenuRow(key, index); },
                [this](bool open) {
                  menu_open_ = open;
                  if (!open) {
                    menu_closed_.start();
                  }
                },
                [this] { menu_asked_.start(); },
            });
  activation_.setSingleShot(true);
  activation_.setInterval(kHostFallbackMs);
  QObject::connect(&activation_, &QTimer::timeout, [this] {
    const bool host_shows = menu_open_ || (menu_asked_.isValid() &&
                                           menu_asked_.elapsed() < kHostFallbackMs);
    if (!host_shows) {
      Context::Get().Tray().HostPress(key_, WM_LBUTTONDOWN, WM_LBUTTONUP, activation_at_);
    }
  });
  unread_.setSingleShot(true);
  unread_.setInterval(kHostReadMs);
  QObject::connect(&unread_, &QTimer::timeout, [this] { Refuse(); });
  readers_.setConnection(bus_);
  readers_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&readers_, &QDBusServiceWatcher::serviceUnregistered,
                   [this](const QString& reader) {
                     readers_.removeWatchedService(reader);
                     if (readers_.watchedServices().isEmpty() && !refused_) {
                       read_once_ = false;
                       unread_.start();
                     }
                   });
  // Its answer comes through the event loop, after the record store has set the look,
  // which the host reads at once.
  Register();
}

SniIcon::~SniIcon() {
  *alive_ = false;
  calls_.reset();
  menu_.reset();
  if (item_) {
    bus_.unregisterObject(kItemPath);
    item_.reset();
  }
  if (bus_.isConnected()) {
    bus_.unregisterService(service_);
  }
  // The watch holds the connection too: let go of it before the connection goes.
  readers_.setWatchedServices({});
  readers_.setConnection(QDBusConnection(QString()));
  bus_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(connection_name_);
}

void SniIcon::Register() {
  QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                     "RegisterStatusNotifierItem");
  call << service_;
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallMs), calls_.get());
  QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                   [this](QDBusPendingCallWatcher* done) {
                     done->deleteLater();
                     if (done->isError()) {
                       Refuse();
                     } else {
                       CheckListed();
                     }
                   });
}

// A watcher lists what its hosts show: one that took the item and does not list it has
// nobody to show it to. It may list us by our name or by our connection's. Listed, the
// item waits for a host to read it.
void SniIcon::CheckListed() {
  auto* pending = new QDBusPendingCallWatcher(
      bus_.asyncCall(WatcherPropertyQuery("RegisteredStatusNotifierItems"), kCallMs),
      calls_.get());
  QObject::connect(pending, &QDBusPendingCallWatcher::finished,
                   [this](QDBusPendingCallWatcher* done) {
                     done->deleteLater();
                     const QDBusMessage reply = done->reply();
                     if (reply.type() != QDBusMessage::ReplyMessage) {
                       return;  // a watcher without the list: taken at its word
                     }
                     if (!read_once_) {
                       unread_.start();
                     }
                     const QStringList items = WatcherItems(reply);
                     const QString unique = bus_.baseService();
                     const bool listed =
                         std::any_of(items.begin(), items.end(), [&](const QString& item) {
                           const QString name = item.section('/', 0, 0);
                           return name == service_ || name == unique;
                         });
                     if (!listed) {
                       Refuse();
                     }
                   });
}

void SniIcon::Refuse() {
  refused_ = true;
  // From the event loop: the record store may be in the middle of this icon's request.
  Post([refused = news_.refused, key = key_, alive = alive_] {
    if (*alive) {
      refused(key);
    }
  });
}

void SniIcon::Signal(const char* name) {
  if (item_) {
    bus_.send(QDBusMessage::createSignal(kItemPath, kItemInterface, name));
  }
}

void SniIcon::Update(const QImage& image, const std::vector<QImage>& larger, const QString& tip) {
  const bool new_icon = image != look_.image || larger != look_.larger;
  const bool new_tip = new_icon || tip != look_.tip;
  look_.image = image;
  look_.larger = larger;
  look_.tip = tip;
  if (new_icon) {
    Signal("NewIcon");
  }
  if (new_tip) {
    Signal("NewToolTip");
  }
}

void SniIcon::DescriptionChanged() {
  const QString description = Context::Get().Tray().Description(key_);
  if (description != look_.description) {
    look_.description = description;
    Signal("NewToolTip");
  }
}

void SniIcon::Act(const QString& method, QPoint at) {
  NotificationArea& area = Context::Get().Tray();
  if (method == "SecondaryActivate") {
    area.HostPress(key_, WM_MBUTTONDOWN, WM_MBUTTONUP, at);
    return;
  }
  // The host shows our menu, or showed it for this press: one menu, once. A host asking
  // for the menu just before an activation is showing it (a context-menu request, by
  // contrast, asks the item for its menu in so many words).
  const auto recent = [](const QElapsedTimer& t) {
    return t.isValid() && t.elapsed() < kHostMenuEchoMs;
  };
  if (menu_open_ || recent(menu_closed_) || (method == "Activate" && recent(menu_asked_))) {
    return;
  }
  if (method == "Activate") {
    activation_at_ = at;
    activation_.start();
  } else {
    area.HostPress(key_, WM_RBUTTONDOWN, WM_RBUTTONUP, at);
  }
}

}  // namespace

QDBusMessage WatcherPropertyQuery(const char* name) {
  QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kProperties, "Get");
  get << QString::fromLatin1(kWatcher) << QString::fromLatin1(name);
  return get;
}

QStringList WatcherItems(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage) {
    return {};
  }
  return qdbus_cast<QStringList>(reply.arguments().value(0).value<QDBusVariant>().variant());
}

QList<IconPixmap> IconPixmaps(const QImage& image, const std::vector<QImage>& larger) {
  QList<IconPixmap> pixmaps;
  auto add = [&pixmaps](const QImage& picture) {
    if (picture.isNull()) {
      return;
    }
    for (const IconPixmap& known : pixmaps) {
      if (known.width == picture.width() && known.height == picture.height()) {
        return;
      }
    }
    pixmaps.push_back({picture.width(), picture.height(), NetworkOrderArgb(picture)});
  };
  add(image);
  for (const QImage& sized : larger) {
    add(sized);
  }
  return pixmaps;
}

QVariantMap ItemProperties(const ItemLook& look, const QString& menu) {
  RegisterItemTypes();
  const QList<IconPixmap> none;
  return {
      {"Category", QStringLiteral("ApplicationStatus")},
      {"Id", QString::fromLatin1(kId)},
      {"Title", QString::fromLatin1(kTitle)},
      {"Status", QStringLiteral("Active")},
      {"WindowId", 0},
      {"IconThemePath", QString()},
      {"Menu", QVariant::fromValue(QDBusObjectPath(menu))},
      {"ItemIsMenu", true},
      {"IconName", QString()},
      {"IconPixmap", QVariant::fromValue(IconPixmaps(look.image, look.larger))},
      {"OverlayIconName", QString()},
      {"OverlayIconPixmap", QVariant::fromValue(none)},
      {"AttentionIconName", QString()},
      {"AttentionIconPixmap", QVariant::fromValue(none)},
      {"AttentionMovieName", QString()},
      {"ToolTip", QVariant::fromValue(ToolTipOf(look))},
  };
}

std::unique_ptr<IconView> MakeSniIcon(Key key, ItemNews news) {
  RegisterItemTypes();
  return std::make_unique<SniIcon>(key, std::move(news));
}

void RegisterItemTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<QList<IconPixmap>>();
    qDBusRegisterMetaType<ItemToolTip>();
    return true;
  }();
  static_cast<void>(registered);
}

QDBusArgument& operator<<(QDBusArgument& arg, const IconPixmap& pixmap) {
  arg.beginStructure();
  arg << pixmap.width << pixmap.height << pixmap.bytes;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& pixmap) {
  arg.beginStructure();
  arg >> pixmap.width >> pixmap.height >> pixmap.bytes;
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ItemToolTip& tip) {
  arg.beginStructure();
  arg << tip.icon_name << tip.pixmaps << tip.title << tip.description;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ItemToolTip& tip) {
  arg.beginStructure();
  arg >> tip.icon_name >> tip.pixmaps >> tip.title >> tip.description;
  arg.endStructure();
  return arg;
}

}  // namespace qtbackend::tray
