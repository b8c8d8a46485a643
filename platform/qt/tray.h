// The notification area behind Shell_NotifyIconA: an XEmbed system-tray client where an
// X11 tray manager owns _NET_SYSTEM_TRAY_S<screen> (tray_xembed.cpp), a
// StatusNotifierItem through QSystemTrayIcon where there is none but a host on the
// session bus (tray_sni.cpp), nothing otherwise. Mouse activity on an icon reaches the
// icon's message window as its callback message with the mouse code in lParam, as the
// shell delivers it; a notification area that (re)appears is announced to every message
// window as "TaskbarCreated".
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "winapi.h"
#include "x11.h"

class QDBusServiceWatcher;

namespace qtbackend::tray {

// One icon of the notification area: the window and id of its request record.
struct Key {
  HWND Window;
  UINT Id;
  friend bool operator==(const Key&, const Key&) = default;
};

// What the desktop shows of one icon.
class IconView {
 public:
  virtual ~IconView() = default;
  // `larger`: the same picture at other sizes, smallest first (HICON__::Larger).
  virtual void Update(const QImage& image, const std::vector<QImage>& larger,
                      const QString& tip) = 0;
};

struct Record {
  Key key;
  UINT callback = 0;
  QImage image;
  std::vector<QImage> larger;
  QString tip;
  bool deleting = false;  // deleted, gone at the end of this event (an add revives it)
  bool xembed = false;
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

// A StatusNotifierItem host on the session bus, followed as it registers and goes.
class SniHost {
 public:
  SniHost();
  ~SniHost();
  void Start();
  bool Present() const { return present_; }
  std::unique_ptr<IconView> MakeIcon(Key key);

 private:
  bool present_ = false;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
};

// The record store: one record per icon added, and the hosts that show them.
class NotificationArea {
 public:
  // Starts watching for tray managers and hosts; called once Qt is up.
  void Start();
  // Whether an XEmbed manager or a StatusNotifierItem host is there now.
  bool Present() const { return xembed_.Manager() != XCB_NONE || sni_.Present(); }
  XEmbedHost& XEmbed() { return xembed_; }
  SniHost& Sni() { return sni_; }

  // Shell_NotifyIconA's add, modify and delete; true when accepted.
  bool Notify(DWORD message, const NOTIFYICONDATAA& data);
  Record* Find(Key key);
  // A host went and took its icons with it, as a restarting shell forgets its icons:
  // the components add theirs again when a notification area announces itself.
  void Forget(bool xembed);

 private:
  void FlushDeleted();

  bool started_ = false;
  XEmbedHost xembed_;
  SniHost sni_;
  // Last: the icons go before the hosts they are shown by.
  std::vector<std::unique_ptr<Record>> records_;
};

// The shell delivers the mouse code to the icon's window as its callback message.
void DeliverMouse(Key key, UINT code);
// Every message window hears "TaskbarCreated"; the forms update their taskbar entries.
void AnnounceNewNotificationArea();

}  // namespace qtbackend::tray
