// The notification area behind Shell_NotifyIconA, one client of two protocols, chosen as
// the desktop offers: a StatusNotifierItem through QSystemTrayIcon (tray_sni.cpp) where a
// StatusNotifierWatcher on the session bus has a host registered, else an XEmbed
// system-tray client where an X11 tray manager owns _NET_SYSTEM_TRAY_S<screen>
// (tray_xembed.cpp), nothing otherwise. When the choice changes the icons move: the old
// route's go and the components add theirs again on "TaskbarCreated". Mouse activity on
// an icon reaches the icon's message window as its callback message with the mouse code
// in lParam, as the shell delivers it. On the StatusNotifierItem route the host shows the
// component's own popup menu (exported over com.canonical.dbusmenu by Qt): the menu the
// component opens on a right press fills it, and an item chosen there is the answer to
// that menu opened once more.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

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
  // The rows of the menu the icon's component opens, for a host that shows it itself.
  virtual void SetMenu(const std::vector<MenuEntry>& /*entries*/) {}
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
  const VisualChoice& Visual() const { return visual_; }
  void Register(XEmbedIcon* icon) { icons_.push_back(icon); }
  void Unregister(XEmbedIcon* icon) { std::erase(icons_, icon); }
  std::unique_ptr<IconView> MakeIcon(Key key);

 private:
  bool HandleEvent(xcb_generic_event_t* event);
  void Adopt(xcb_window_t manager);
  void ManagerGone();

  xcb_atom_t selection_ = XCB_NONE;
  xcb_window_t manager_ = XCB_NONE;
  VisualChoice visual_;
  std::vector<XEmbedIcon*> icons_;
};

// A StatusNotifierWatcher on the session bus with a host registered, followed as the
// watcher's owner changes and hosts register and go: every change asks the watcher again.
class SniHost {
 public:
  SniHost();
  ~SniHost();
  void Start();
  bool Present() const { return present_; }
  std::unique_ptr<IconView> MakeIcon(Key key);

 private:
  void Query();
  void SetPresent(bool present);

  bool present_ = false;
  unsigned query_serial_ = 0;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  // Its start() is the slot the watcher's signals reach (no moc here); it runs Query.
  QTimer requery_;
  // The parent of the pending queries: none outlives this.
  QObject queries_;
};

// The record store: one record per icon added, and the hosts that show them.
class NotificationArea {
 public:
  // Starts watching for tray managers and hosts; called once Qt is up.
  void Start();
  // The route the desktop offers now: StatusNotifierItem first.
  Route Preferred() const {
    return sni_.Present() ? Route::Sni
                          : (xembed_.Manager() != XCB_NONE ? Route::XEmbed : Route::None);
  }
  bool Present() const { return Preferred() != Route::None; }
  XEmbedHost& XEmbed() { return xembed_; }
  SniHost& Sni() { return sni_; }

  // Shell_NotifyIconA's add, modify and delete; true when accepted.
  bool Notify(DWORD message, const NOTIFYICONDATAA& data);
  Record* Find(Key key);
  // The icon's longer text beside its tip; kept across deletes and adds of the icon.
  void SetDescription(Key key, QString text);
  QString Description(Key key) const;
  // A tray manager or host came or went: icons shown by a route that is no longer the
  // preferred one go (a host that went took them with it, as a restarting shell forgets
  // its icons), and the components add theirs again when the notification area
  // announces itself. `new_manager`: an XEmbed manager took the selection.
  void DesktopChanged(bool new_manager);

  // The host's menu asks for the component's menu: opens it with a right press whose
  // popup answers at once with `chosen` (an index of the menu's items, or -1 to only
  // learn its rows). Runs from the event loop, after the current event.
  void AskMenu(Key key, int chosen);
  // In the popup call of the component's menu: the answer to the pending AskMenu, after
  // handing the menu's rows to the icon's view; nothing when none is pending.
  std::optional<int> AnswerMenu(const ui::TPopupMenu& menu);

 private:
  struct MenuRequest {
    Key key;
    int chosen;
  };
  void FlushDeleted();

  bool started_ = false;
  Route route_ = Route::None;
  std::optional<MenuRequest> menu_request_;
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
