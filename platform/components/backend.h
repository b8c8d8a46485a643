// What a backend provides: the one contract. Each backend (headless, qt, win32) defines
// every function declared here; a program links exactly one. The components (and main.cpp,
// for the console) call these and nothing else of a backend; a backend calls the
// components' user-input entry points (TButton::Click, TListBox::UserSelect,
// TCalendar::UserClickCell, TTimer::Tick, TMessageWindow::Deliver, TForm::UserCloseRequest,
// TDayChange::DayChanged, TSessionInstance::OpenRequested), which run handlers through
// Dispatch. tools/check-contract.py checks that each backend defines every function below
// and that docs/ARCHITECTURE.md names it.
#pragma once

#include <memory>
#include <string_view>

#include "calendar.h"
#include "console.h"
#include "controls.h"
#include "daychange.h"
#include "forms.h"
#include "graphics.h"
#include "instance.h"
#include "menus.h"
#include "timer.h"
#include "winapi.h"

namespace ui::backend {

// --- Windows ---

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

// --- Message windows ---

class MessageWindowPeer {
 public:
  virtual ~MessageWindowPeer() = default;
  virtual HWND Handle() const = 0;
  // From now on the window receives broadcasts, perhaps under a new handle; a backend
  // whose windows always do, or that has none, has nothing to do.
  virtual void ReceiveBroadcasts() {}
};
std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window);

// --- Timers and the wall clock ---

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  // Starts (or restarts) the period: TTimer::Tick every `milliseconds` until Stop.
  virtual void Start(unsigned milliseconds) = 0;
  virtual void Stop() = 0;
};
std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer);

// Today's date from the backend's wall clock.
CalendarDate Today();

class DayChangePeer {
 public:
  virtual ~DayChangePeer() = default;
};
// Armed from the start; calls TDayChange::DayChanged on each event until destroyed.
std::unique_ptr<DayChangePeer> CreateDayChangePeer(TDayChange& component);

// --- Icons ---

// Icon handles: made from a picture, released exactly once.
HICON CreateIconHandle(const IconImage& image);
void DestroyIconHandle(HICON icon);

// A longer text about a notification-area icon than its tip (named as Shell_NotifyIconA
// names it: its window and id), for hosts that show one, such as a StatusNotifierItem's
// tooltip description. Kept for the icon whether or not it is in the area now; a host
// without such a field shows nothing of it.
void SetNotifyIconDescription(HWND window, UINT id, std::string_view text);

// --- Modal loops and the event loop ---

// Opens the menu at a screen point and runs it modally; the index of the chosen item in
// menu.Items(), or -1 when the menu was dismissed.
int RunPopupMenu(TPopupMenu& menu, int x, int y);

// A modal message box with an OK button; the event loop runs on meanwhile.
int RunMessageBox(std::string_view text, std::string_view caption, UINT flags);

// Runs the event loop until QuitEventLoop.
void RunEventLoop(TApplication& application);
void QuitEventLoop();

// --- The session ---

class SessionInstancePeer {
 public:
  virtual ~SessionInstancePeer() = default;
  // True when this process holds the session's claim.
  virtual bool First() const = 0;
  // Sends the one "open" request to the program that holds the claim; true when it was
  // delivered.
  virtual bool AskFirstToOpen() = 0;
};
// Claims the session if nobody holds it; the peer of the first delivers each "open"
// request it receives (and nothing else) to TSessionInstance::OpenRequested.
std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance);

// --- The console ---

// Writes `text` whole to the console the program was started from; returns false when it
// could not be written (a closed or full stdout), so that --help can fail as a
// command-line tool would.
bool WriteToConsole(platform::ConsoleStream stream, std::string_view text);

}  // namespace ui::backend
