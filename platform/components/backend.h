// What a backend provides to the components. Each backend (headless, qt, win32) defines
// every function declared here; a program links exactly one. The components call these
// and nothing else of a backend; a backend calls the components' user-input entry points
// (TButton::Click, TListBox::UserSelect, TCalendar::UserClickCell, TTimer::Tick,
// TMessageWindow::Deliver, TForm::UserCloseRequest), which run handlers through Dispatch.
#pragma once

#include <memory>
#include <string_view>

#include "calendar.h"
#include "controls.h"
#include "forms.h"
#include "graphics.h"
#include "menus.h"
#include "timer.h"
#include "winapi.h"

namespace ui::backend {

// The native window of one windowed control: a form, the owner window, a panel, a list,
// a button or a calendar. The backend tells the kind of control by its type.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual HWND Handle() const = 0;
  // The control's own state changed (caption, items, selection, date, bounds, visible).
  virtual void Sync() = 0;
  // A graphic child's area must be painted again.
  virtual void Invalidate(const TRect& area) = 0;
  // The accessible name or description of this control, or of one of its graphic
  // children, changed; a backend without screen-reader support has nothing to do.
  virtual void AccessibilityChanged(TControl& /*control*/) {}
};

// Made when the control's handle is first needed; the parent's peer exists already.
std::unique_ptr<WindowPeer> CreateWindowPeer(TWinControl& control);
// The application's owner window.
std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& application);

class MessageWindowPeer {
 public:
  virtual ~MessageWindowPeer() = default;
  virtual HWND Handle() const = 0;
  // From now on the window receives broadcasts, perhaps under a new handle; a backend
  // whose windows always do, or that has none, has nothing to do.
  virtual void ReceiveBroadcasts() {}
};
std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window);

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Starts (or restarts) the period: TTimer::Tick every `milliseconds` until Stop.
  virtual void Start(unsigned milliseconds) = 0;
  virtual void Stop() = 0;
};
std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer);

// Icon handles: made from a picture, released exactly once.
HICON CreateIconHandle(const IconImage& image);
void DestroyIconHandle(HICON icon);

// A longer text about a notification-area icon than its tip (named as Shell_NotifyIconA
// names it: its window and id), for hosts that show one, such as a StatusNotifierItem's
// tooltip description. Kept for the icon whether or not it is in the area now; a host
// without such a field shows nothing of it.
void SetNotifyIconDescription(HWND window, UINT id, std::string_view text);

// Opens the menu at a screen point and runs it modally; the index of the chosen item in
// menu.Items(), or -1 when the menu was dismissed.
int RunPopupMenu(TPopupMenu& menu, int x, int y);

// A modal message box with an OK button; the event loop runs on meanwhile.
int RunMessageBox(std::string_view text, std::string_view caption, UINT flags);

// Today's date from the backend's wall clock.
CalendarDate Today();

// Runs the event loop until QuitEventLoop.
void RunEventLoop(TApplication& application);
void QuitEventLoop();

}  // namespace ui::backend
