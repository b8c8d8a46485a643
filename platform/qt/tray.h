// The notification area behind Shell_NotifyIconA, one client of two protocols, chosen as
// the desktop offers: a StatusNotifierItem of our own (sni_item.cpp, tray_sni.cpp) where a
// StatusNotifierWatcher on the session bus has a host registered that takes our item,
// else an XEmbed system-tray client where an X11 tray manager owns
// _NET_SYSTEM_TRAY_S<screen> (tray_xembed.cpp), nothing otherwise. When the choice
// changes the icons move: the old route's go and the components add theirs again on
// "TaskbarCreated". Mouse activity on an icon reaches the icon's message window as its
// callback message with the mouse code in lParam, as the shell delivers it. On the
// StatusNotifierItem route the host draws the icon's menu itself from the rows of the
// component's popup menu, exported as data (dbusmenu.cpp); a row chosen there runs that
// menu item as a row chosen in our own popup does.
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bus_signal.h"
#include "winapi.h"
#include "x11.h"

class QDBusServiceWatcher;

namespace ui {
class TPopupMenu;
}

namespace qtbackend::tray {

// One icon of the notification area: the window and id of its request record.
struct Key {
  HWND Window;
  UINT Id;
  friend bool operator==(const Key&, const Key&) = default;
};

// Which protocol shows the icons.
enum class Route { None, XEmbed, Sni };

// One row of the component's popup menu as a host shows it.
struct MenuEntry {
  QString caption;
  bool separator = false;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// What the desktop shows of one icon.
class IconView {
 public:
  virtual ~IconView() = default;
  // `larger`: the same picture at other sizes, smallest first (HICON__::Larger()).
  virtual void Update(const QImage& image, const std::vector<QImage>& larger,
                      const QString& tip) = 0;
  // The icon's longer text (NotificationArea::Description) changed.
  virtual void DescriptionChanged() {}
};

struct Record {
  Key key;
  UINT callback = 0;
  QImage image;
  std::vector<QImage> larger;
  QString tip;
  bool deleting = false;  // deleted, gone at the end of this event (an add revives it)
  Route route = Route::None;
  std::unique_ptr<IconView> view;
};

class XEmbedIcon;

// The X11 tray manager that owns the system-tray selection, followed as it comes and goes.
class XEmbedHost {
 public:
  struct VisualChoice {
    xcb_visualid_t visual = 0;
    uint8_t depth = 0;
  };

  void Start();
  xcb_window_t Manager() const { return manager_; }
  // The process of the tray manager, 0 when the X server does not say.
  uint32_t ManagerPid() const { return manager_pid_; }
  // A manager that shows nothing itself and hands every icon it takes to the
  // StatusNotifierItem watcher as an item of its own (a desktop's bridge for older
  // programs): its icons show only where ours would show on that route. It is known for
  // one once an item of its process comes onto the watcher's list; a new manager is not.
  bool Forwards() const { return forwards_; }
  void SetForwards();
  const VisualChoice& Visual() const { return visual_; }
  void Register(XEmbedIcon* icon) { icons_.push_back(icon); }
  void Unregister(XEmbedIcon* icon) { std::erase(icons_, icon); }
  std::unique_ptr<IconView> MakeIcon(Key key);
  // An icon of ours has asked this manager to dock it and none is on screen yet.
  bool AwaitingFirstIcon() const { return !icons_.empty() && !icon_shown_; }
  // `fn` once an icon is on screen (its first exposure in the tray); dropped when the
  // manager goes first.
  void WhenFirstIconShown(std::function<void()> fn) { first_icon_waiters_.push_back(std::move(fn)); }
  // An icon's window was exposed (the first time counts).
  void IconShown();

 private:
  bool HandleEvent(xcb_generic_event_t* event);
  void Adopt(xcb_window_t manager);
  void ManagerGone();

  xcb_atom_t selection_ = XCB_NONE;
  xcb_window_t manager_ = XCB_NONE;
  uint32_t manager_pid_ = 0;
  bool forwards_ = false;
  VisualChoice visual_;
  std::vector<XEmbedIcon*> icons_;
  bool icon_shown_ = false;
  std::vector<std::function<void()>> first_icon_waiters_;
};

// A StatusNotifierWatcher on the session bus with a host registered, followed as the
// watcher's owner changes and hosts register and go: every change asks the watcher again.
// A watcher that refuses an item of ours, does not list it, or whose hosts never read it
// shows nothing (a desktop's watcher left running without its panel, which says a host
// is registered all the same): it counts as no host until a host registers, one reads
// the item, or the watcher changes. That item stays registered meanwhile, parked here
// apart from the record store, for a panel that comes late to find on the watcher's list.
// The bus itself is followed too: lost, it is no host; while it is away we try to reach
// it again at the same address, and back, everything is asked again.
class SniHost {
 public:
  SniHost();
  ~SniHost();
  void Start();
  bool Present() const { return connected_ && host_ && !refused_; }
  std::unique_ptr<IconView> MakeIcon(Key key);
  // The news of an item (sni_item.h ItemNews).
  void Refused(Key key);
  void Read();
  // Asks the watcher for its items: one that the XEmbed tray manager's process registered
  // since the last look means that the manager forwards (XEmbedHost::Forwards). Asked
  // whenever an item registers; a `baseline` look (a new manager, a new watcher, the bus
  // back) only notes what is there.
  void CheckForwarder(bool baseline);

 private:
  bool Connect();
  void Lost();
  void Query();
  void SetPresent(bool host);
  // The record store hears of every change of Present, once.
  void Changed();

  bool configured_ = false;
  bool reported_ = false;
  bool connected_ = false;
  bool host_ = false;
  bool refused_ = false;
  unsigned query_serial_ = 0;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  std::vector<std::unique_ptr<IconView>> parked_;
  // Zero-time steps, so that signals that come together make one step, taken outside
  // the bus's own delivery: requery_ runs Query, lost_ runs Lost, items_ runs
  // CheckForwarder; reconnect_ tries the bus again while it is away.
  QTimer requery_;
  QTimer lost_;
  QTimer reconnect_;
  QTimer items_;
  // The watcher's word that a host came or went, that an item registered, and the bus's
  // own that it is gone: each starts its step.
  BusSignal host_changed_{[this](const QDBusMessage&) { requery_.start(); }};
  BusSignal item_registered_{[this](const QDBusMessage&) { items_.start(); }};
  BusSignal bus_lost_{[this](const QDBusMessage&) { lost_.start(); }};
  // The watcher's items at the last look, and the manager's process they were seen for.
  QStringList known_items_;
  uint32_t known_for_ = 0;
  // The parent of the pending queries: none outlives this.
  std::unique_ptr<QObject> queries_;
};

// The record store: one record per icon added, and the hosts that show them.
class NotificationArea {
 public:
  // Starts watching for tray managers and hosts; called once Qt is up.
  void Start();
  // The route the desktop offers now: StatusNotifierItem first; an XEmbed manager that
  // forwards to it offers nothing of its own.
  Route Preferred() const {
    if (sni_.Present()) {
      return Route::Sni;
    }
    return xembed_.Manager() != XCB_NONE && !xembed_.Forwards() ? Route::XEmbed : Route::None;
  }
  bool Present() const { return Preferred() != Route::None; }
  // The icon is on its way into an XEmbed tray that has not shown it yet (only that
  // route's first showing waits on our event loop).
  bool AwaitingFirstIcon() const {
    return Preferred() == Route::XEmbed && xembed_.AwaitingFirstIcon();
  }
  void WhenFirstIconShown(std::function<void()> fn) { xembed_.WhenFirstIconShown(std::move(fn)); }
  XEmbedHost& XEmbed() { return xembed_; }
  SniHost& Sni() { return sni_; }

  // Shell_NotifyIconA's add, modify and delete; true when accepted.
  bool Notify(DWORD message, const NOTIFYICONDATAA& data);
  Record* Find(Key key);
  // The view of an icon shown by the StatusNotifierItem route, taken out of the store
  // with its record; null when there is none.
  std::unique_ptr<IconView> TakeSniView(Key key);
  // The icon's longer text beside its tip; kept across deletes and adds of the icon.
  void SetDescription(Key key, QString text);
  QString Description(Key key) const;
  // A tray manager or host came or went: icons shown by a route that is no longer the
  // preferred one go (a host that went took them with it, as a restarting shell forgets
  // its icons), and the components add theirs again when the notification area
  // announces itself. `new_manager`: an XEmbed manager took the selection.
  void DesktopChanged(bool new_manager);

  // One mouse code to the icon's message window, now (DeliverMouseNow).
  void Deliver(Key key, UINT code);
  // The icon's menu: the popup menu its component opened last, while one of the icon's
  // mouse codes was delivered; before it has opened one, the main form's popup menu when
  // the form has exactly one. Looked up anew each time among the live components, so a
  // menu that went is never followed. Null for none.
  ui::TPopupMenu* MenuOf(Key key) const;
  // Its rows, as a host shows them.
  std::vector<MenuEntry> MenuRows(Key key) const;
  // Row `index` chosen in a host's menu: the item's handler, as from our own popup.
  void ChooseMenuRow(Key key, int index);
  // The popup call of a component's menu (modal.cpp): the menu belongs to the icon whose
  // mouse code is being delivered, if any.
  void MenuOpening(ui::TPopupMenu& menu);
  // A host's press that asks the item to act (its activation or context-menu request):
  // the press and release of `down`/`up`, delivered from the event loop; a menu it opens
  // goes to `at` where that is a point of a screen.
  void HostPress(Key key, UINT down, UINT up, QPoint at);
  // Where the menu of the press being delivered goes, if the host said.
  std::optional<QPoint> PopupPoint() const { return popup_point_; }

 private:
  void FlushDeleted();

  bool started_ = false;
  Route route_ = Route::None;
  std::optional<Key> delivering_;
  std::optional<QPoint> popup_point_;
  std::vector<std::pair<Key, const ui::TPopupMenu*>> menus_;
  std::vector<std::pair<Key, QString>> descriptions_;
  XEmbedHost xembed_;
  SniHost sni_;
  // Last: the icons go before the hosts they are shown by.
  std::vector<std::unique_ptr<Record>> records_;
};

// The shell delivers the mouse code to the icon's window as its callback message.
void DeliverMouse(Key key, UINT code);
// The same at once, from the event loop.
void DeliverMouseNow(Key key, UINT code);
// Every message window hears "TaskbarCreated"; the forms update their taskbar entries.
void AnnounceNewNotificationArea();

}  // namespace qtbackend::tray
