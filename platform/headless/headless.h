// The headless backend: the whole platform in memory, for tests. A test holds one
// headless::Environment as the first member of its fixture (it must outlive every
// component, form and application object of the test); while it lives it is the world
// that backend.h and the Windows-named calls of winapi.h act on. One at a time.
//
// Contents of Environment
//   Clocks     SetNow, Now, Today, Ticks, Advance, SetTimeZone, ScheduleOffsetChange,
//              SleepFor
//   Session    SessionClaimed
//   Input      ClickButton, SelectListItem, ClickCalendarDay, ClickCalendarCell,
//              PressCalendarKey, RequestClose, PressEscape, SendTrayMouse, SendToWindow,
//              MoveCursor, SetCursorReadable, SetKeyDown
//   Modal      ChooseInNextPopup, DismissNextPopup, WhileNextPopupOpen,
//              WhileNextMessageBoxOpen, PopupsOpen, MessageBoxesOpen
//   Tray area  TrayIcons, TrayIcon, RestartNotificationArea, SetNotificationAreaAvailable,
//              RefuseNextAdds
//   Records    NotifyRequests, ShowWindowCalls, MessageBoxes, Popups, DefaultProcessed,
//              ClearRecords
//   Windows    Window, IsVisible, IsOwnerWindow, IsMainForm, ControlOf, IconPicture
//   Leaks      Live (windows, icon handles, timers, running timers, open menus)
//   Loop       ScriptEventLoop, EventLoopRuns, QuitRequested
//
// Time. There are two clocks, both virtual: the wall clock gives "today" to the calendar
// and the tick clock drives the timers. Nothing moves them but Advance, which moves both
// by the same amount and fires every timer that falls due on the way, in the order of
// their due times (timers due at the same moment in the order they were started), each
// as many times as its period fits. The clock reads the due time while a tick's handler
// runs. Advance is bounded: there is no "run until idle", since timers repeat.
//
// The wall clock is local time: a universal clock plus the time zone's offset, which
// scheduled changes (daylight saving) move without notice. A day-change component fires
// inside Advance when the wall clock reaches local midnight, and at once whenever the
// clock or the time zone is set or the machine wakes (SetNow, SetTimeZone, SleepFor).
//
// Modal loops. A message box or a popup menu is modal, and the event loop runs on while
// it is open. Here "while it is open" is a hook that the test queued beforehand; the hook
// may Advance (timers tick inside the box) or deliver input. Without a queued answer a
// message box is closed with OK at once and a popup menu is dismissed.
//
// User input goes in the way a backend delivers it (TButton::Click, TListBox::UserSelect,
// TCalendar::UserClickCell, ...), so each handler runs through ui::Dispatch. A user can
// only reach a control that is on screen: its window exists, it and all its parents are
// shown, and its top-level window is not minimised. The input calls return false and do
// nothing when the control cannot be reached.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "components.h"
#include "winapi.h"

namespace headless {

struct DateTime {
  int Year = 2001;
  int Month = 1;  // 1..12
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// One request to the notification area, as it was made.
struct NotifyRequest {
  DWORD Code = 0;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
  DWORD Size = 0;  // cbSize
  HWND Window = nullptr;
  UINT Id = 0;
  UINT Flags = 0;
  UINT CallbackMessage = 0;
  HICON Icon = nullptr;
  ui::IconImage Picture;  // the picture behind Icon at the time; empty for none
  std::string Tip;        // szTip up to its zero byte
  bool Accepted = false;  // refused: an add for a present icon, a change of an absent one
};

// One icon present in the notification area. The area keeps its own copy of the
// picture, as a shell does, so it outlives the handle it was given.
struct TrayIconState {
  HWND Window = nullptr;
  UINT Id = 0;
  UINT CallbackMessage = 0;
  HICON Icon = nullptr;
  ui::IconImage Picture;
  std::string Tip;
};

struct ShowWindowCall {
  HWND Window = nullptr;
  int Command = 0;
  friend bool operator==(const ShowWindowCall&, const ShowWindowCall&) = default;
};

struct MessageBoxRecord {
  std::string Text;
  std::string Caption;
  UINT Flags = 0;
};

struct PopupRecord {
  const ui::TPopupMenu* Menu = nullptr;
  int X = 0;
  int Y = 0;
  int Chosen = -1;  // the index answered, -1 for dismissed
};

struct WindowMessage {
  HWND Window = nullptr;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
};

enum class WindowKind { Owner, Form, Control, Message };

struct WindowInfo {
  WindowKind Kind = WindowKind::Control;
  ui::TWinControl* Control = nullptr;  // the form or control; null for owner and message windows
  HWND Parent = nullptr;               // the parent control's window; null when top-level
  bool Shown = false;                  // its own flag; see IsVisible for what is on screen
  bool Minimized = false;
  LONG ExStyle = 0;
  int Syncs = 0;          // WindowPeer::Sync calls: the control's state was brought over
  int Invalidations = 0;  // WindowPeer::Invalidate calls: a graphic child was repainted
  // WindowPeer::AccessibilityChanged calls: what a reader is told of the control or of
  // one of its graphic children changed
  int AccessibilityChanges = 0;
};

// What is alive in the backend; equal before and after a test's objects lived means
// nothing leaked.
struct LiveCounts {
  int Windows = 0;        // every window: owner, forms, controls, message windows
  int Icons = 0;          // icon handles
  int Timers = 0;         // timer peers
  int RunningTimers = 0;  // of those, the started ones
  int Menus = 0;          // popup menus open at this moment
  int DayWatches = 0;     // day-change components armed
  friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};
std::ostream& operator<<(std::ostream& out, const LiveCounts& counts);

class Environment {
 public:
  // Installs this environment as the backend's world; throws std::logic_error while
  // another one lives. The wall clock starts at 1 January 2001, 00:00:00.000.
  Environment();
  ~Environment();
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // ---- Clocks
  // Sets the wall clock (as local time), as a user sets the system clock: every
  // day-change component fires. The tick clock and the timers' periods are untouched.
  void SetNow(const DateTime& now);
  DateTime Now() const;
  ui::CalendarDate Today() const;
  // Milliseconds on the tick clock since the environment was made.
  std::int64_t Ticks() const;
  // Moves both clocks by `milliseconds`, firing the timers and day changes that fall due
  // on the way.
  void Advance(std::int64_t milliseconds);
  // The user sets a fixed local offset from universal time: the wall clock jumps by the
  // difference.
  void SetTimeZone(int offset_minutes);
  // A rule of the time zone: at the local moment `at` the offset becomes `offset_minutes`
  // (a daylight-saving change), with no notice to anyone.
  void ScheduleOffsetChange(const DateTime& at, int offset_minutes);
  // The machine sleeps for `milliseconds` and wakes: the wall clock moves on, the tick
  // clock (and with it every timer) does not.
  void SleepFor(std::int64_t milliseconds);

  // ---- The user session: a program has claimed it (its TSessionInstance lives).
  bool SessionClaimed() const;

  // ---- User input (false: the control is not on screen, nothing happened)
  [[nodiscard]] bool ClickButton(ui::TButton& button);
  [[nodiscard]] bool SelectListItem(ui::TListBox& list, int index);
  // A click on the cell of `day` of the month shown.
  [[nodiscard]] bool ClickCalendarDay(ui::TCalendar& calendar, int day);
  [[nodiscard]] bool ClickCalendarCell(ui::TCalendar& calendar, int row, int column);
  [[nodiscard]] bool PressCalendarKey(ui::TCalendar& calendar, ui::CalendarKey key);
  // The window manager asks the form to close (TForm::UserCloseRequest).
  [[nodiscard]] bool RequestClose(ui::TForm& form);
  // The Escape key in the form (TForm::UserCancel); the form must be on screen and not
  // minimised, as it must hold the keyboard.
  [[nodiscard]] bool PressEscape(ui::TForm& form);
  // The user presses the application's taskbar entry while it is minimised: the owner
  // window is restored and TApplication::UserRestore runs. False when there is no entry
  // to press (the owner hidden or a tool window) or the application is not minimised.
  [[nodiscard]] bool RestoreFromTaskbar();

  // A mouse code (0x200..0x209, or any other value) on the icon of `window` in the
  // notification area: delivered to that window as the icon's callback message, with
  // the icon's id as wParam and the code as lParam. False when the window has no icon
  // in the area (the user cannot touch what is not there).
  [[nodiscard]] bool SendTrayMouse(HWND window, UINT code, UINT id = 1);
  // Delivers any message to a message window (TMessageWindow::Deliver) and returns
  // its result; throws std::logic_error for a window that is not a live message window.
  LRESULT SendToWindow(HWND window, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);

  // What GetCursorPos reports (initially 0, 0 and readable) and GetKeyState's keys
  // (VK_SHIFT, VK_CONTROL, VK_MENU; all up initially).
  void MoveCursor(int x, int y);
  void SetCursorReadable(bool readable);
  void SetKeyDown(int virtual_key, bool down);

  // ---- Modal loops. Answers are used once each, in the order queued.
  // The next popup menu: choose item `index` of its Items() (separators included in
  // the count), or dismiss it.
  void ChooseInNextPopup(int index);
  void DismissNextPopup();
  // The next popup menu runs `while_open` while it is open; its result is the choice
  // (-1 dismisses).
  void WhileNextPopupOpen(std::function<int(const PopupRecord&)> while_open);
  // The next message box runs `while_open` while it is open, then is closed with OK.
  void WhileNextMessageBoxOpen(std::function<void(const MessageBoxRecord&)> while_open);
  int PopupsOpen() const { return popups_open_; }
  int MessageBoxesOpen() const { return boxes_open_; }

  // ---- The notification area
  std::vector<TrayIconState> TrayIcons() const;  // in the order they were added
  std::optional<TrayIconState> TrayIcon(HWND window, UINT id = 1) const;
  // The last description given for an icon (SetNotifyIconDescription); empty for none.
  std::string IconDescription(HWND window, UINT id = 1) const;
  // The area goes away with all its icons and a new one starts: then the registered
  // message "TaskbarCreated" is sent to every message window (hidden top-level windows).
  void RestartNotificationArea();
  // While unavailable, every request is refused (and recorded as refused).
  void SetNotificationAreaAvailable(bool available);
  // The next `count` add requests are refused, as a notification area that is not
  // ready yet refuses them; the requests after them are answered as usual.
  void RefuseNextAdds(int count);

  // ---- Records, oldest first
  const std::vector<NotifyRequest>& NotifyRequests() const { return notify_requests_; }
  const std::vector<ShowWindowCall>& ShowWindowCalls() const { return show_window_calls_; }
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return message_boxes_; }
  const std::vector<PopupRecord>& Popups() const { return popups_; }
  // Messages that reached DefWindowProcA.
  const std::vector<WindowMessage>& DefaultProcessed() const { return default_processed_; }
  void ClearRecords();

  // ---- Windows and icons
  // Nothing for a window that does not exist (any more). Handles are never reused.
  std::optional<WindowInfo> Window(HWND window) const;
  // Shown, and so are all its parents (what a user could see, minimised or not).
  bool IsVisible(HWND window) const;
  bool IsOwnerWindow(HWND window) const;
  bool IsMainForm(HWND window) const;
  ui::TWinControl* ControlOf(HWND window) const;
  // The picture a live icon handle was made from; null for a dead or unknown handle.
  const ui::IconImage* IconPicture(HICON icon) const;

  // ---- Leak checks
  LiveCounts Live() const;

  // ---- The event loop
  // TApplication::Run -> backend::RunEventLoop runs these steps in order and returns;
  // once the loop has been told to quit (the main form closed) the remaining steps are
  // not run. Without a script the loop returns at once.
  void ScriptEventLoop(std::vector<std::function<void()>> steps);
  int EventLoopRuns() const { return loop_runs_; }
  // QuitEventLoop was called since the last loop started (or ever, before any loop).
  bool QuitRequested() const { return quit_requested_; }

  // The backend's side of the world (windows, timers, icon handles); not for tests.
  struct World;

 private:
  bool Reachable(ui::TWinControl& control) const;
  std::int64_t OffsetAt(std::int64_t universal) const;
  std::int64_t Universal() const;
  // The clock was set, the zone changed or the machine woke: every day change fires.
  void FireDayChanges();

  std::unique_ptr<World> world_;
  std::vector<NotifyRequest> notify_requests_;
  std::vector<ShowWindowCall> show_window_calls_;
  std::vector<MessageBoxRecord> message_boxes_;
  std::vector<PopupRecord> popups_;
  std::vector<WindowMessage> default_processed_;
  std::deque<std::function<int(const PopupRecord&)>> popup_answers_;
  std::deque<std::function<void(const MessageBoxRecord&)>> box_answers_;
  std::vector<std::function<void()>> loop_steps_;
  int popups_open_ = 0;
  int boxes_open_ = 0;
  int loop_runs_ = 0;
  bool quit_requested_ = false;

  friend struct Backend;
};

}  // namespace headless
