// A stand-in for a desktop's StatusNotifierItem host, for the end-to-end test of the
// program's fallback where there is no XEmbed tray: it owns
// org.kde.StatusNotifierWatcher on the session bus, says a host is registered, and
// records the items that register. On a line "activate X Y" on its input it activates
// the last item (a left click), on "context X Y" it asks for its context menu, and on
// "icon FILE" it saves the item's 16-pixel IconPixmap as an image. As a host that shows
// the item's menu itself: "menu" reads the item's Menu property, calls dbusmenu
// AboutToShow and GetLayout on that path and prints the rows ("row ID separator" or
// "row ID label LABEL"); "choose ID" sends the row the "clicked" event.
//
// Started with --late-host, it owns the watcher's name but says no host is registered
// until the command "host", which registers one and says so with
// StatusNotifierHostRegistered, as a desktop whose watcher starts before its panel.
// As a host does, it reads each item's properties (GetAll) as soon as the item has
// registered, and prints "read SERVICE". Started with --unlisted, it says a host is
// registered and takes items, but neither lists nor reads them; with --unread it lists
// them but reads none, as a desktop's watcher left running without its panel; "host"
// then says a host registered, and the items are listed and read.
//
// Started with --host-only, it owns no watcher: it registers as a host with the watcher
// on the bus (a real one) and reads every item that watcher lists, now and as they come.
//
// "item" prints the Title of the last item and its ToolTip ("title T", "tooltip-title T",
// "tooltip-description D", "tooltip-pixmaps N") and its ItemIsMenu ("is-menu B").
//
// Prints "registered SERVICE" for each item and "ok" after each command.
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// A host's first look at a new item: all its properties, as every host reads them.
void ReadItem(const QString& service) {
  QDBusMessage get =
      QDBusMessage::createMethodCall(service.section('/', 0, 0), "/StatusNotifierItem",
                                     "org.freedesktop.DBus.Properties", "GetAll");
  get << QStringLiteral("org.kde.StatusNotifierItem");
  const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ReplyMessage) {
    std::printf("read %s\n", qPrintable(service));
    std::fflush(stdout);
  }
}

class Watcher final : public QDBusVirtualObject {
 public:
  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" "
        "direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" "
        "direction=\"in\"/></method>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
        "<signal name=\"StatusNotifierHostRegistered\"/>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    if (message.interface() == "org.freedesktop.DBus.Properties") {
      const QString name = message.arguments().value(1).toString();
      if (member == "Get") {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(Property(name)))));
      } else if (member == "GetAll") {
        QVariantMap all;
        for (const char* p : {"RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered",
                              "ProtocolVersion"}) {
          all.insert(p, Property(p));
        }
        connection.send(message.createReply(QVariant::fromValue(all)));
      }
      return true;
    }
    if (member == "RegisterStatusNotifierItem") {
      QString service = message.arguments().value(0).toString();
      // An item may give its object path instead; then the sender is the service.
      if (service.startsWith('/')) {
        service = message.service();
      }
      items.push_back(service);
      std::printf("registered %s\n", qPrintable(service));
      std::fflush(stdout);
      connection.send(message.createReply());
      QDBusMessage signal = QDBusMessage::createSignal("/StatusNotifierWatcher", kWatcher,
                                                       "StatusNotifierItemRegistered");
      signal << service;
      connection.send(signal);
      if (host_registered && reading) {
        ReadItem(service);
      }
      return true;
    }
    if (member == "RegisterStatusNotifierHost") {
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  QVariant Property(const QString& name) const {
    if (name == "RegisteredStatusNotifierItems")
      return listed ? items : QStringList();
    if (name == "IsStatusNotifierHostRegistered")
      return host_registered;
    if (name == "ProtocolVersion")
      return 0;
    return {};
  }

  QStringList items;
  bool host_registered = true;
  bool listed = true;
  bool reading = true;
};

QDBusMessage CallItem(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& args) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, "/StatusNotifierItem", interface, method);
  call.setArguments(args);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

QString MenuPath(const QString& service) {
  const QDBusMessage reply =
      CallItem(service, "org.freedesktop.DBus.Properties", "Get",
               {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
  if (reply.type() != QDBusMessage::ReplyMessage) {
    return {};
  }
  return reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

QDBusMessage CallMenu(const QString& service, const QString& path, const QString& method,
                      const QVariantList& args) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", method);
  call.setArguments(args);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// The root's children of a GetLayout reply: (u revision, (i id, a{sv} props, av children)).
bool PrintMenu(const QString& service) {
  const QString path = MenuPath(service);
  std::printf("menu path %s\n", qPrintable(path));
  if (path.isEmpty() || path == "/NO_DBUSMENU") {
    return false;
  }
  if (CallMenu(service, path, "AboutToShow", {0}).type() != QDBusMessage::ReplyMessage) {
    return false;
  }
  const QDBusMessage reply = CallMenu(service, path, "GetLayout", {0, -1, QStringList()});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
    return false;
  }
  const QDBusArgument root = reply.arguments().at(1).value<QDBusArgument>();
  int id = 0;
  QVariantMap properties;
  root.beginStructure();
  root >> id >> properties;
  root.beginArray();
  while (!root.atEnd()) {
    QDBusVariant child;
    root >> child;
    const QDBusArgument item = child.variant().value<QDBusArgument>();
    int child_id = 0;
    QVariantMap child_properties;
    item.beginStructure();
    item >> child_id >> child_properties;
    item.endStructure();
    if (child_properties.value("visible", true).toBool() == false) {
      continue;
    }
    if (child_properties.value("type").toString() == "separator") {
      std::printf("row %d separator\n", child_id);
    } else {
      QString label = child_properties.value("label").toString();
      label.remove('_');  // the mnemonic mark
      std::printf("row %d label %s\n", child_id, qPrintable(label));
    }
  }
  root.endArray();
  root.endStructure();
  return true;
}

bool Choose(const QString& service, int id) {
  const QString path = MenuPath(service);
  if (path.isEmpty() || path == "/NO_DBUSMENU") {
    return false;
  }
  return CallMenu(service, path, "Event",
                  {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
             .type() == QDBusMessage::ReplyMessage;
}

QVariant ItemProperty(const QString& service, const QString& name) {
  const QDBusMessage reply =
      CallItem(service, "org.freedesktop.DBus.Properties", "Get",
               {QStringLiteral("org.kde.StatusNotifierItem"), name});
  return reply.type() == QDBusMessage::ReplyMessage
             ? reply.arguments().value(0).value<QDBusVariant>().variant()
             : QVariant();
}

// The item's Title, ToolTip (s, a(iiay), s, s) and ItemIsMenu.
bool PrintItem(const QString& service) {
  const QVariant title = ItemProperty(service, "Title");
  const QVariant tip = ItemProperty(service, "ToolTip");
  const QVariant is_menu = ItemProperty(service, "ItemIsMenu");
  if (!title.isValid() || !tip.isValid() || !is_menu.isValid()) {
    return false;
  }
  std::printf("title %s\n", qPrintable(title.toString()));
  const QDBusArgument arg = tip.value<QDBusArgument>();
  QString icon_name, tip_title, description;
  int pixmaps = 0;
  arg.beginStructure();
  arg >> icon_name;
  arg.beginArray();
  while (!arg.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    arg.beginStructure();
    arg >> width >> height >> bytes;
    arg.endStructure();
    ++pixmaps;
  }
  arg.endArray();
  arg >> tip_title >> description;
  arg.endStructure();
  std::printf("tooltip-title %s\ntooltip-description %s\ntooltip-pixmaps %d\n",
              qPrintable(tip_title), qPrintable(description), pixmaps);
  std::printf("is-menu %s\n", is_menu.toBool() ? "true" : "false");
  return true;
}

bool SaveIcon(const QString& service, const QString& file) {
  const QDBusMessage reply =
      CallItem(service, "org.freedesktop.DBus.Properties", "Get",
               {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")});
  if (reply.type() != QDBusMessage::ReplyMessage) {
    return false;
  }
  const QDBusArgument arg =
      reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    arg.beginStructure();
    arg >> width >> height >> bytes;
    arg.endStructure();
    if (width == 16 && height == 16 && bytes.size() == 16 * 16 * 4) {
      QImage image(16, 16, QImage::Format_ARGB32);
      for (int i = 0; i < 256; ++i) {
        const auto* p =
            reinterpret_cast<const uchar*>(bytes.constData()) + i * 4;  // ARGB, big-endian
        image.setPixel(i % 16, i / 16, qRgba(p[1], p[2], p[3], p[0]));
      }
      return image.save(file);
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (app.arguments().contains("--host-only")) {
    // The slot of the watcher's signal is this timer's start() (no moc here).
    QTimer look;
    look.setSingleShot(true);
    QStringList seen;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QDBusMessage get = QDBusMessage::createMethodCall(
          kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
      get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
      const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
      const QStringList items = qdbus_cast<QStringList>(
          reply.arguments().value(0).value<QDBusVariant>().variant());
      for (const QString& item : items) {
        if (!seen.contains(item)) {
          seen.push_back(item);
          ReadItem(item);
        }
      }
    });
    bus.connect(kWatcher, "/StatusNotifierWatcher", kWatcher, "StatusNotifierItemRegistered",
                &look, SLOT(start()));
    const QString name = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(getpid());
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierHost");
    call << name;
    if (!bus.registerService(name) ||
        bus.call(call, QDBus::Block, 5000).type() != QDBusMessage::ReplyMessage) {
      std::fprintf(stderr, "sni_host: no watcher to register with\n");
      return 1;
    }
    std::printf("hosting\n");
    std::fflush(stdout);
    look.start();
    return QCoreApplication::exec();
  }
  Watcher watcher;
  if (!bus.registerVirtualObject("/StatusNotifierWatcher", &watcher) ||
      !bus.registerService(kWatcher)) {
    std::fprintf(stderr, "sni_host: cannot own %s\n", qPrintable(kWatcher));
    return 1;
  }
  watcher.host_registered = !app.arguments().contains("--late-host");
  watcher.listed = !app.arguments().contains("--unlisted");
  watcher.reading = watcher.listed && !app.arguments().contains("--unread");
  std::printf("watching\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[512];
    const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    line[n] = '\0';
    const QStringList words = QString::fromLocal8Bit(line).trimmed().split(' ');
    if (words.value(0) == "host") {
      watcher.host_registered = true;
      watcher.listed = true;
      if (!watcher.reading) {
        watcher.reading = true;
        for (const QString& item : watcher.items) {
          ReadItem(item);
        }
      }
      bus.send(QDBusMessage::createSignal("/StatusNotifierWatcher", kWatcher,
                                          "StatusNotifierHostRegistered"));
      std::printf("ok\n");
    } else if (watcher.items.isEmpty()) {
      std::printf("no item\n");
    } else if (words.value(0) == "activate" || words.value(0) == "context") {
      const QString method = words[0] == "activate" ? "Activate" : "ContextMenu";
      const QDBusMessage reply = CallItem(watcher.items.last(), "org.kde.StatusNotifierItem",
                                          method, {words.value(1).toInt(), words.value(2).toInt()});
      // An item that is a menu answers an activation with an error: answered all the same.
      if (reply.type() == QDBusMessage::ErrorMessage) {
        std::printf("answer %s\n", qPrintable(reply.errorName()));
      }
      const bool answered = reply.type() == QDBusMessage::ReplyMessage ||
                            (reply.type() == QDBusMessage::ErrorMessage &&
                             reply.errorName() != "org.freedesktop.DBus.Error.NoReply" &&
                             reply.errorName() != "org.freedesktop.DBus.Error.ServiceUnknown");
      std::printf("%s\n", answered ? "ok" : "failed");
    } else if (words.value(0) == "menu") {
      std::printf("%s\n", PrintMenu(watcher.items.last()) ? "ok" : "failed");
    } else if (words.value(0) == "choose") {
      std::printf("%s\n", Choose(watcher.items.last(), words.value(1).toInt()) ? "ok" : "failed");
    } else if (words.value(0) == "item") {
      std::printf("%s\n", PrintItem(watcher.items.last()) ? "ok" : "failed");
    } else if (words.value(0) == "icon") {
      std::printf("%s\n", SaveIcon(watcher.items.last(), words.value(1)) ? "ok" : "failed");
    }
    std::fflush(stdout);
  });
  return QCoreApplication::exec();
}
