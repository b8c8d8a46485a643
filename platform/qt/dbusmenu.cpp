// The icon's menu over com.canonical.dbusmenu (protocol version 3).
#include "dbusmenu.h"

#include <QDBusMessage>
#include <QDBusMetaType>

#include "context.h"

namespace qtbackend::tray {

namespace {

constexpr unsigned kVersion = 3;
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kUnknownId = "com.canonical.dbusmenu.Error.UnknownId";

// An empty list of names asks for every property; otherwise a property is given only when its
// exact name is in the list.
bool Wanted(const QStringList& names, const char* name) {
  return names.isEmpty() || names.contains(QLatin1String(name));
}

// The row behind an item id, or -1.
int RowOf(const std::vector<MenuEntry>& rows, int id) {
  // Ids are row positions counted from 1, because 0 stands for the menu itself: with three rows,
  // id 3 gives row 2, while 0 and 4 give -1. An id therefore names a row only within the list it
  // was handed out for.
  return id >= 1 && id <= static_cast<int>(rows.size()) ? id - 1 : -1;
}

}  // namespace

// Turns the caption's "&" marks for access keys into the "_" marks of the menu protocol: "&Open"
// becomes "_Open", "A&&B" becomes "A&B" and "a_b" becomes "a__b".
QString MenuLabel(const QString& caption) {
  QString label;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    // An "&" at the very end marks nothing and stays as it is; the length test also keeps the read
    // after it inside the string. The step forward consumes the marked character, so the second
    // "&" of a pair does not begin a mark of its own.
    if (c == '&' && i + 1 < caption.size()) {
      ++i;
      label += caption[i] == '&' ? QStringLiteral("&") : QStringLiteral("_") + caption[i];
    } else if (c == '_') {
      // A single underscore would be taken as an access key mark, so a literal one is doubled.
      label += QStringLiteral("__");
    } else {
      label += c;
    }
  }
  return label;
}

QVariantMap RowProperties(const MenuEntry& row, const QStringList& names) {
  QVariantMap properties;
  // A separator never carries a label, even when one is asked for; the properties further down are
  // common to both kinds of row.
  if (row.separator) {
    if (Wanted(names, "type")) {
      properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    }
  } else if (Wanted(names, "label")) {
    properties.insert(QStringLiteral("label"), MenuLabel(row.caption));
  }
  // The defaults, said all the same: some hosts hide what does not say it is shown.
  if (Wanted(names, "enabled")) {
    properties.insert(QStringLiteral("enabled"), true);
  }
  if (Wanted(names, "visible")) {
    properties.insert(QStringLiteral("visible"), true);
  }
  return properties;
}

// Builds the answer for one id: the menu with its rows for 0, a single row for a known id, and
// nullopt for an id outside the list, which the callers turn into an error reply.
std::optional<MenuItem> MenuLayout(const std::vector<MenuEntry>& rows, int parent, int depth,
                                   const QStringList& names) {
  MenuItem item;
  item.id = parent;
  if (parent == 0) {
    if (Wanted(names, "children-display")) {
      item.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    // Rows have no submenus, so a depth of 1, 5 or -1 gives the same single level; only 0 leaves
    // the children out.
    if (depth != 0) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        MenuItem child;
        child.id = static_cast<int>(i) + 1;
        child.properties = RowProperties(rows[i], names);
        // A D-Bus signature cannot contain itself, so each child travels in a variant inside its
        // parent's array.
        item.children.push_back(QDBusVariant(QVariant::fromValue(child)));
      }
    }
    return item;
  }
  const int row = RowOf(rows, parent);
  if (row < 0) {
    return std::nullopt;
  }
  item.properties = RowProperties(rows[static_cast<std::size_t>(row)], names);
  return item;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItem& item) {
  arg.beginStructure();
  arg << item.id << item.properties;
  // The element type is stated up front because an empty array still needs its signature: a row,
  // which has no children, is written as (ia{sv}av) too.
  arg.beginArray(qMetaTypeId<QDBusVariant>());
  for (const QDBusVariant& child : item.children) {
    arg << child;
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItem& item) {
  arg.beginStructure();
  arg >> item.id >> item.properties;
  // The target may already hold children, and the loop only appends.
  item.children.clear();
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    item.children.push_back(child);
  }
  arg.endArray();
  arg.endStructure();
  return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& item) {
  arg.beginStructure();
  arg << item.id << item.properties;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& item) {
  arg.beginStructure();
  arg >> item.id >> item.properties;
  arg.endStructure();
  return arg;
}

void RegisterMenuTypes() {
  static const bool registered = [] {
    // Registration works out each type's D-Bus signature through its stream operators. The list
    // comes last because its signature is built from that of its element. The static makes this
    // happen once, however many menus are made.
    qDBusRegisterMetaType<MenuItem>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<QList<MenuItemProperties>>();
    return true;
  }();
  static_cast<void>(registered);
}

DbusMenu::DbusMenu(QDBusConnection connection, MenuSource source)
    : connection_(std::move(connection)), source_(std::move(source)), rows_(source_.rows()) {
  // The types must be known before the object is reachable, since replies carry them. The first
  // rows are read from the source_ member, as the parameter has been moved from by then; this
  // needs source_ to be declared before rows_.
  RegisterMenuTypes();
  connection_.registerVirtualObject(kPath, this);
}

DbusMenu::~DbusMenu() {
  // Done while the members still exist, so that no call is delivered to a menu that is being
  // destroyed.
  connection_.unregisterObject(kPath);
}

QString DbusMenu::introspect(const QString& /*path*/) const {
  // These signatures must agree with what Call reads and replies and with the stream operators:
  // the layout (ia{sv}av) is MenuItem, and (ia{sv}) is MenuItemProperties.
  return QStringLiteral(
      "<interface name=\"com.canonical.dbusmenu\">"
      "<property name=\"Version\" type=\"u\" access=\"read\"/>"
      "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
      "<property name=\"Status\" type=\"s\" access=\"read\"/>"
      "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
      "<method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
      "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
      "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
      "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
      "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>"
      "<method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
      "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
      "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>"
      "<method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
      "<arg type=\"s\" name=\"name\" direction=\"in\"/>"
      "<arg type=\"v\" name=\"value\" direction=\"out\"/></method>"
      "<method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
      "<arg type=\"s\" name=\"eventId\" direction=\"in\"/>"
      "<arg type=\"v\" name=\"data\" direction=\"in\"/>"
      "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>"
      "<method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
      "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
      "<method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
      "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>"
      "<method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
      "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
      "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>"
      "<signal name=\"ItemsPropertiesUpdated\">"
      "<arg type=\"a(ia{sv})\" name=\"updatedProps\" direction=\"out\"/>"
      "<arg type=\"a(ias)\" name=\"removedProps\" direction=\"out\"/></signal>"
      "<signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\" direction=\"out\"/>"
      "<arg type=\"i\" name=\"parent\" direction=\"out\"/></signal>"
      "<signal name=\"ItemActivationRequested\"><arg type=\"i\" name=\"id\" direction=\"out\"/>"
      "<arg type=\"u\" name=\"timestamp\" direction=\"out\"/></signal>"
      "</interface>");
}

// Takes the source's current rows and tells the hosts only if they differ from the last ones, so
// repeated calls without a change neither raise the revision nor send a signal.
bool DbusMenu::Refresh() {
  std::vector<MenuEntry> rows = source_.rows();
  if (rows == rows_) {
    return false;
  }
  rows_ = std::move(rows);
  ++revision_;
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "LayoutUpdated");
  // Parent 0 declares the whole menu changed. As ids are positions, one row inserted at the top
  // gives every later row a new id.
  signal << revision_ << 0;
  connection_.send(signal);
  return true;
}

QVariant DbusMenu::Property(const QString& name) const {
  if (name == "Version") {
    return kVersion;
  }
  if (name == "TextDirection") {
    return QStringLiteral("ltr");
  }
  if (name == "Status") {
    return QStringLiteral("normal");
  }
  if (name == "IconThemePath") {
    return QStringList();
  }
  return {};
}

// Returning false leaves the message to QtDBus as not handled; every method call is answered here,
// an unknown one with an error.
bool DbusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) {
    return false;
  }
  QDBusMessage reply = Call(message);
  connection.send(reply);
  return true;
}

QDBusMessage DbusMenu::Call(const QDBusMessage& message) {
  const QString member = message.member();
  const QVariantList args = message.arguments();
  if (message.interface() == kProperties) {
    if (member == "Get" && args.value(0).toString() == kInterface) {
      const QVariant value = Property(args.value(1).toString());
      if (value.isValid()) {
        // Get is declared to return a variant, so the value is wrapped; unwrapped, Version would
        // go out as a plain number. An invalid value means an unknown name and falls through to
        // the error below.
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
      }
    } else if (member == "GetAll") {
      QVariantMap all;
      for (const char* name : {"Version", "TextDirection", "Status", "IconThemePath"}) {
        all.insert(name, Property(name));
      }
      return message.createReply(QVariant::fromValue(all));
    }
    return message.createErrorReply("org.freedesktop.DBus.Error.UnknownProperty",
                                    "No such property");
  }
  if (member == "GetLayout") {
    // The rows are brought up to date first, so the layout and the revision in the reply belong
    // together.
    Refresh();
    // A missing argument reads as an empty value: no parent gives 0, the menu itself. The cast
    // takes the list both ready made and still in its wire form.
    const auto layout = MenuLayout(rows_, args.value(0).toInt(), args.value(1).toInt(),
                                   qdbus_cast<QStringList>(args.value(2)));
    if (!layout) {
      return message.createErrorReply(kUnknownId, "No such item");
    }
    return message.createReply({revision_, QVariant::fromValue(*layout)});
  }
  if (member == "GetGroupProperties") {
    const QList<int> ids = qdbus_cast<QList<int>>(args.value(0));
    const QStringList names = qdbus_cast<QStringList>(args.value(1));
    QList<MenuItemProperties> all;
    // The answer follows the order of the rows, not of the ids asked for, and ids that match no
    // row are simply left out.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const int id = static_cast<int>(i) + 1;
      if (ids.isEmpty() || ids.contains(id)) {
        all.push_back({id, RowProperties(rows_[i], names)});
      }
    }
    if (ids.isEmpty() || ids.contains(0)) {
      // Parent 0 always yields an item, so the result is used unchecked; depth 0 spares building
      // the children, as only the properties are wanted.
      all.push_front({0, MenuLayout(rows_, 0, 0, names)->properties});
    }
    return message.createReply(QVariant::fromValue(all));
  }
  if (member == "GetProperty") {
    // A known row can still lack the property, as a separator lacks a label; both cases get the
    // same error.
    const auto item = MenuLayout(rows_, args.value(0).toInt(), 0);
    const QString name = args.value(1).toString();
    if (!item || !item->properties.contains(name)) {
      return message.createErrorReply(kUnknownId, "No such item or property");
    }
    return message.createReply(QVariant::fromValue(QDBusVariant(item->properties.value(name))));
  }
  if (member == "Event" || member == "EventGroup") {
    // Each (id, event) of the call: one event, or the group's (isvu) structures.
    std::vector<std::pair<int, QString>> events;
    if (member == "Event") {
      events.emplace_back(args.value(0).toInt(), args.value(1).toString());
    } else {
      // The (isvu) structures have no registered type, so they arrive as a raw argument to be read
      // by hand. It is const because the overloads of beginArray and beginStructure that read are
      // the const ones.
      const QDBusArgument group = args.value(0).value<QDBusArgument>();
      group.beginArray();
      while (!group.atEnd()) {
        int id = 0;
        QString event;
        QDBusVariant data;
        uint timestamp = 0;
        group.beginStructure();
        // The data and the timestamp are not used, but must be read to get past them to the end of
        // the structure.
        group >> id >> event >> data >> timestamp;
        group.endStructure();
        events.emplace_back(id, event);
      }
      group.endArray();
    }
    QList<int> unknown;
    for (const auto& [id, event] : events) {
      // Checked against the rows as last read, with no refresh here, so that a click means the row
      // the id stood for then. Events that are known to neither branch below, and clicks on a
      // separator, are accepted and do nothing.
      const int row = RowOf(rows_, id);
      if (id != 0 && row < 0) {
        unknown.push_back(id);
      } else if (event == "clicked" && row >= 0 && !rows_[static_cast<std::size_t>(row)].separator) {
        // After the reply: the handler may open a window or end the program.
        Post([choose = source_.choose, row] { choose(row); });
      } else if (id == 0 && (event == "opened" || event == "closed")) {
        // Only the menu as a whole opens and closes, so this is told for id 0 alone, and at once
        // rather than posted.
        source_.shown(event == "opened");
      }
    }
    // A single event with an unknown id fails as a call; a group succeeds and lists such ids, so
    // its other events still count.
    if (member == "Event") {
      return unknown.isEmpty() ? message.createReply()
                               : message.createErrorReply(kUnknownId, "No such item");
    }
    return message.createReply(QVariant::fromValue(unknown));
  }
  if (member == "AboutToShow") {
    const int id = args.value(0).toInt();
    if (id != 0 && RowOf(rows_, id) < 0) {
      return message.createErrorReply(kUnknownId, "No such item");
    }
    // The source hears of the showing before the rows are compared, so a change it makes in
    // response is part of the answer.
    if (id == 0) {
      source_.about_to_show();
    }
    return message.createReply(Refresh());
  }
  if (member == "AboutToShowGroup") {
    const QList<int> ids = qdbus_cast<QList<int>>(args.value(0));
    QList<int> updates;
    QList<int> unknown;
    const bool changed = Refresh();
    if (ids.contains(0)) {
      source_.about_to_show();
    }
    // Only id 0 can need an update, since no row has a submenu; unknown ids are listed in the
    // reply instead of failing the call.
    for (int id : ids) {
      if (id != 0 && RowOf(rows_, id) < 0) {
        unknown.push_back(id);
      } else if (changed && id == 0) {
        updates.push_back(id);
      }
    }
    return message.createReply({QVariant::fromValue(updates), QVariant::fromValue(unknown)});
  }
  return message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                  QStringLiteral("No method %1").arg(member));
}

}  // namespace qtbackend::tray
