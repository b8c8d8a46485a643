// One icon as a StatusNotifierItem of our own: the object /StatusNotifierItem on a
// connection of its own to the session bus, under a name of its own, registered with the
// watcher; its menu the component's popup menu as data (dbusmenu.h), which the host draws
// on a left press as on a right one (ItemIsMenu).
//
//   Values      IconPixmap, ItemToolTip, IconPixmaps, ItemProperties (the pure part)
//   Item        MakeSniIcon: the icon view the record store holds
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "tray.h"

namespace qtbackend::tray {

// The StatusNotifierWatcher on the session bus.
inline constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
// The call that asks the watcher for its property `name`.
QDBusMessage WatcherPropertyQuery(const char* name);
// The watcher's items (RegisteredStatusNotifierItems) in the answer to that call for
// them: each "service" or "service/path"; none when the answer is an error.
QStringList WatcherItems(const QDBusMessage& reply);

// One picture as the protocol carries it: (i width, i height, ay ARGB32 in network order).
struct IconPixmap {
  int width = 0;
  int height = 0;
  QByteArray bytes;
};

// (s icon name, a(iiay) pictures, s title, s description).
struct ItemToolTip {
  QString icon_name;
  QList<IconPixmap> pixmaps;
  QString title;
  QString description;
};

// What the item shows: the icon record's pictures, its tip and the icon's longer text.
struct ItemLook {
  QImage image;
  std::vector<QImage> larger;
  QString tip;
  QString description;
};

// Every size of the picture, the 16-pixel image first, each once.
QList<IconPixmap> IconPixmaps(const QImage& image, const std::vector<QImage>& larger);
// The item's properties (org.kde.StatusNotifierItem) for this look; `menu` the path of
// its exported menu.
QVariantMap ItemProperties(const ItemLook& look, const QString& menu);

// What the item tells the route about its watcher, each from the event loop: `refused`
// when the watcher refuses the item, does not list it once registered, or no host reads
// it in the time a starting panel takes; `read` when a host reads it after that (a panel
// that came late, finding the item on the watcher's list).
struct ItemNews {
  std::function<void(Key)> refused;
  std::function<void()> read;
};
// The icon view of `key` on the StatusNotifierItem route.
std::unique_ptr<IconView> MakeSniIcon(Key key, ItemNews news);

// The D-Bus types of the properties, registered once.
void RegisterItemTypes();

QDBusArgument& operator<<(QDBusArgument& arg, const IconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& arg, IconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& arg, const ItemToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemToolTip& tip);

}  // namespace qtbackend::tray

Q_DECLARE_METATYPE(qtbackend::tray::IconPixmap)
Q_DECLARE_METATYPE(qtbackend::tray::ItemToolTip)
