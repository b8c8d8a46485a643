// The X11 side of the Qt backend: Qt's own xcb connection, atoms, and the window-manager
// hints that Qt does not set by itself. Everything here is a no-op off X11 (Wayland).
#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace qtbackend::x11 {

// A reply of xcb, which the caller frees.
template <class T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Qt runs on X11 and its connection is at hand.
bool Available();
xcb_connection_t* Connection();
xcb_window_t Root();
// The screen of the display ("_NET_SYSTEM_TRAY_S<screen>").
int ScreenNumber();
xcb_atom_t Atom(const char* name);
// Interns every name not known yet in one go (all the requests, then all the replies), so
// that the later Atom() of each costs no round trip of its own.
void InternAtoms(const std::vector<std::string>& names);

// Whether the window manager manages `window` now (WM_STATE Normal or Iconic).
bool Managed(xcb_window_t window);

// Brings a window back from minimised (WM_STATE Iconic) where the window manager still
// keeps it so; nothing otherwise.
void Deiconify(QWidget& window);

// Before a withdrawn window that was last shown minimised is shown normally: its
// WM_HINTS ask for the normal state. Qt maps such a window as it clears the minimised
// state, before it rewrites the hints on show, and a window manager that reads the old
// hints in between keeps the window minimised.
void MapAsNormal(QWidget& window);

// Asks for a title bar and a border and none of the caption buttons (_MOTIF_WM_HINTS,
// functions and decorations both); the close request still reaches the window where a
// window manager draws a close button anyway.
void SetTitleAndBorderOnly(QWidget& window);

// Keeps a top-level window off the taskbar and the pager (_NET_WM_STATE_SKIP_TASKBAR and
// _SKIP_PAGER), or lets it have its entries again; works on managed and withdrawn windows.
void SetSkipTaskbar(QWidget& window, bool skip);

// Handlers of X events that Qt itself does not handle: each gets every event and returns
// true when it consumed it. Installed once, they live as long as Qt.
using EventHandler = std::function<bool(xcb_generic_event_t*)>;
void AddEventHandler(EventHandler handler);

// The handlers, installed on Qt's application object; the backend's Context holds it.
class Filter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  std::vector<EventHandler> Handlers;
};

// Calls `iconic` each time the window manager makes `window` iconic (WM_STATE Iconic):
// minimised for real, not only asked to be. The handler lives as long as Qt.
void WatchIconic(QWidget& window, std::function<void()> iconic);

// The process id of the local client that made `window`, as the X server knows it
// (X-Resource 1.2's client ids); 0 when the server does not say (no such extension, a
// client over the network, the window gone).
uint32_t ClientPid(xcb_window_t window);

// Adds events to the ones this client selects on `window`, keeping those selected already.
void SelectEvents(xcb_window_t window, uint32_t mask);

}  // namespace qtbackend::x11
