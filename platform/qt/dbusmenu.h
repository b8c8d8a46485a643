// An icon's menu as data over com.canonical.dbusmenu, for hosts that draw it themselves:
// the rows of the component's popup menu, read when a host asks, each a dbusmenu item
// whose id is its row's index plus one under the root (id 0). A "clicked" event on a
// row is that row chosen, as in the program's own popup.
//
//   Layout      MenuItem, MenuLayout, MenuLabel (the pure part: what a host is given)
//   Export      DbusMenu: the object on the item's connection, its signals
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

#include "tray.h"

namespace qtbackend::tray {

// One node of a GetLayout reply: (i id, a{sv} properties, av children).
struct MenuItem {
  int id = 0;
  QVariantMap properties;
  QList<QDBusVariant> children;
};

// One item's properties in GetGroupProperties and ItemsPropertiesUpdated: (i, a{sv}).
struct MenuItemProperties {
  int id = 0;
  QVariantMap properties;
};

// A caption as a dbusmenu label: '&' marks the access key there as '_' does here, "&&"
// is a plain '&', and a plain '_' is written twice.
QString MenuLabel(const QString& caption);
// The properties of one row, only those named in `names` (all when empty).
QVariantMap RowProperties(const MenuEntry& row, const QStringList& names = {});
// The layout under `parent` (0 the root, else a row's id) to `depth` levels (-1: all),
// or nothing when no node has that id.
std::optional<MenuItem> MenuLayout(const std::vector<MenuEntry>& rows, int parent, int depth,
                                   const QStringList& names = {});

// What the exported menu asks of the icon it belongs to.
struct MenuSource {
  std::function<std::vector<MenuEntry>()> rows;  // the rows as they are now
  std::function<void(int index)> choose;          // a row chosen in the host's menu
  std::function<void(bool open)> shown;           // the host's menu opened or closed
  std::function<void()> about_to_show;            // a host is about to show the menu
};

class DbusMenu final : public QDBusVirtualObject {
 public:
  static constexpr const char* kPath = "/MenuBar";
  static constexpr const char* kInterface = "com.canonical.dbusmenu";

  DbusMenu(QDBusConnection connection, MenuSource source);
  ~DbusMenu() override;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // Reads the rows; a change since the last reading is a new revision, announced.
  bool Refresh();
  QDBusMessage Call(const QDBusMessage& message);
  QVariant Property(const QString& name) const;

  QDBusConnection connection_;
  MenuSource source_;
  std::vector<MenuEntry> rows_;
  unsigned revision_ = 1;
};

// The D-Bus types of the replies, registered once.
void RegisterMenuTypes();

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItem& item);
QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& item);

}  // namespace qtbackend::tray

Q_DECLARE_METATYPE(qtbackend::tray::MenuItem)
Q_DECLARE_METATYPE(qtbackend::tray::MenuItemProperties)
