/*
 * Holds a simulated desktop and lets a test act on it as the user and the system would.
 * Constructing an Environment publishes it through one global pointer, which the backend's calls
 * read. Time rests on a tick counter: the wall clock is derived from it through a base pair and a
 * zone offset, and Advance moves it from one due event to the next. Clicks on a control check that
 * it is on screen, then call its own handler. Answers and loop steps are queued here until the
 * backend takes them.
 */
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backend.h"
#include "civil.h"
#include "world.h"

namespace headless {

namespace {

Environment* g_current = nullptr;

constexpr std::int64_t kMsPerDay = 86'400'000;

// Division that rounds down, for a positive b. Plain division rounds toward zero, which would put
// the last millisecond before day 0 into day 0: for a = -1 the quotient is 0 and the remainder -1,
// so the result is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

// Counts local milliseconds from day 0 of the civil calendar. The time fields are not range
// checked but simply added, so an Hour of 25 lands at 01:00 on the next day. The 60LL keeps the
// sum in 64 bits.
std::int64_t LocalMs(const DateTime& t) {
  return ui::civil::DaysFromCivil(t.Year, t.Month, t.Day) * kMsPerDay +
         ((t.Hour * 60LL + t.Minute) * 60 + t.Second) * 1000 + t.Millisecond;
}

// The inverse of LocalMs. Rounding down keeps the rest of the day non-negative before day 0 as
// well: -1 gives day -1 with 86399999 ms left, which reads 23:59:59.999.
DateTime DateTimeOf(std::int64_t local) {
  const std::int64_t days = FloorDiv(local, kMsPerDay);
  std::int64_t ms = local - days * kMsPerDay;  // [0, 86399999]
  const ui::CalendarDate date = ui::civil::CivilFromDays(days);
  DateTime now;
  now.Year = date.Year;
  now.Month = date.Month;
  now.Day = date.Day;
  now.Millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  now.Second = static_cast<int>(ms % 60);
  ms /= 60;
  now.Minute = static_cast<int>(ms % 60);
  now.Hour = static_cast<int>(ms / 60);
  return now;
}

}  // namespace

Environment* CurrentOrNull() {
  return g_current;
}

std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
  return out << "{windows " << c.Windows << ", icons " << c.Icons << ", timers " << c.Timers << " ("
             << c.RunningTimers << " running), menus " << c.Menus << ", day watches "
             << c.DayWatches << "}";
}

Environment::Environment() : world_(std::make_unique<World>()) {
  // Throwing here leaves the living environment installed, since the destructor does not run for
  // an object whose constructor failed.
  if (g_current != nullptr) {
    throw std::logic_error("headless: another Environment lives already");
  }
  // This may come before g_current is set only because a new world has no day watches: with one,
  // FireDayChanges would call NextMidnightDue, which aborts without a current environment.
  SetNow(DateTime{});
  g_current = this;
}

Environment::~Environment() {
  // Cleared before the members are destroyed. A peer or icon handle released after this point
  // finds no environment and aborts with a message.
  g_current = nullptr;
}

// ---- Clocks

std::int64_t Environment::Universal() const {
  return world_->wall_at_base + (world_->ticks - world_->tick_base);
}

// The last change at or before the moment wins, which relies on offset_changes being sorted by At.
// Before the first change the zone's own offset holds.
std::int64_t Environment::OffsetAt(std::int64_t universal) const {
  std::int64_t offset = world_->zone_offset;
  for (const OffsetChange& change : world_->offset_changes) {
    if (change.At <= universal) {
      offset = change.Offset;
    }
  }
  return offset;
}

// Turns local time into universal time by guessing an offset and correcting it. With a zone of +60
// minutes and a change to +120 at local 02:00, which is 01:00 universal, setting 03:30 first gives
// 02:30, where +120 holds. That leads to 01:30, where +120 still holds, so 01:30 is stored and
// reads back as 03:30.
void Environment::SetNow(const DateTime& now) {
  const std::int64_t local = LocalMs(now);
  // The offset in force at that local moment (the earlier one where the hour repeats).
  world_->wall_at_base = local - OffsetAt(local - OffsetAt(local - world_->zone_offset));
  // Moves the other half of the base pair: Universal counts the ticks since tick_base, so without
  // this the time already elapsed would be added again.
  world_->tick_base = world_->ticks;
  FireDayChanges();
}

DateTime Environment::Now() const {
  const std::int64_t universal = Universal();
  return DateTimeOf(universal + OffsetAt(universal));
}

// Universal time stays put and only its local reading moves. Scheduled changes are dropped, so
// they must be scheduled again after this call.
void Environment::SetTimeZone(int offset_minutes) {
  world_->zone_offset = offset_minutes * 60'000LL;
  world_->offset_changes.clear();
  FireDayChanges();
}

void Environment::ScheduleOffsetChange(const DateTime& at, int offset_minutes) {
  const std::int64_t local = LocalMs(at);
  // Read with the offsets known before this change is added: `at` is the clock reading just before
  // the jump. Local 02:00 in a zone of +60 minutes is stored as 01:00 universal.
  const std::int64_t universal = local - OffsetAt(local - OffsetAt(local - world_->zone_offset));
  auto& changes = world_->offset_changes;
  auto place = std::find_if(changes.begin(), changes.end(),
                            [universal](const OffsetChange& c) { return c.At > universal; });
  // Inserting before the first later change keeps the list sorted for OffsetAt. Of two changes at
  // the same moment, the one scheduled last comes second and wins.
  changes.insert(place, OffsetChange{universal, offset_minutes * 60'000LL});
  // The zone's rules are known ahead: an armed midnight is computed with them.
  for (auto& [id, watch] : world_->day_watches) {
    watch.Due = Backend::NextMidnightDue();
  }
}

void Environment::SleepFor(std::int64_t milliseconds) {
  if (milliseconds < 0) {
    throw std::invalid_argument("headless: time does not run backwards");
  }
  // Universal adds the elapsed ticks to this base, so raising the base moves the wall clock alone.
  // The day watches hold due times in ticks, which are now too late; FireDayChanges computes them
  // anew.
  world_->wall_at_base += milliseconds;
  FireDayChanges();
}

void Environment::FireDayChanges() {
  std::vector<std::uint64_t> ids;
  for (const auto& [id, watch] : world_->day_watches) {
    ids.push_back(id);
  }
  // A handler may destroy a component: each is looked up again before it fires.
  for (std::uint64_t id : ids) {
    auto found = world_->day_watches.find(id);
    if (found != world_->day_watches.end()) {
      // Set before the handler runs, because the handler may remove this very watch and leave
      // `found` invalid.
      found->second.Due = Backend::NextMidnightDue();
      found->second.Component->DayChanged();
    }
  }
}

// Finds the next local midnight and returns it as a time on the tick clock, the unit in which
// Advance compares due times.
std::int64_t Backend::NextMidnightDue() {
  Environment& env = Current();
  Environment::World& w = *env.world_;
  const std::int64_t universal = env.Universal();
  const std::int64_t local = universal + env.OffsetAt(universal);
  // Strictly later than now: at exactly 00:00 it is the midnight 24 hours of local time ahead, so
  // a watch that has just fired is not due again at once.
  const std::int64_t midnight = (FloorDiv(local, kMsPerDay) + 1) * kMsPerDay;
  // The universal moment whose local reading is midnight, under each offset the zone can
  // have; where a change skips midnight, the change itself begins the new day.
  std::vector<std::int64_t> offsets{w.zone_offset};
  for (const OffsetChange& change : w.offset_changes) {
    offsets.push_back(change.Offset);
  }
  std::int64_t best = INT64_MAX;
  for (std::int64_t offset : offsets) {
    const std::int64_t at = midnight - offset;
    // An offset counts only if it is in force at the moment it leads to. With +60 minutes in force
    // around midnight, the candidate is one hour before 00:00 universal, and candidates from other
    // offsets are rejected.
    if (at > universal && env.OffsetAt(at) == offset) {
      best = std::min(best, at);
    }
  }
  for (const OffsetChange& change : w.offset_changes) {
    // Covers a jump over midnight. If a zone at 0 changes to +60 minutes at 00:00, the clock goes
    // from 23:59:59.999 to 01:00; both candidates above fail, and the change itself is taken.
    // Later changes pass this test too, but the minimum discards them when an earlier moment was
    // found.
    if (change.At > universal && change.At + change.Offset >= midnight) {
      best = std::min(best, change.At);
    }
  }
  return w.ticks + (best - universal);
}

ui::CalendarDate Environment::Today() const {
  const DateTime now = Now();
  return {now.Year, now.Month, now.Day};
}

std::int64_t Environment::Ticks() const {
  return world_->ticks;
}

void Environment::Advance(std::int64_t milliseconds) {
  if (milliseconds < 0) {
    throw std::invalid_argument("headless: time does not run backwards");
  }
  // Fixed at the start: a handler that advances the clock itself (inside a message box)
  // moves it on, and this call then fires nothing more that it has passed.
  const std::int64_t target = world_->ticks + milliseconds;
  // Handles one event per pass and searches again each time, since a handler may add, stop or
  // destroy timers and watches. Timers with periods of 100 and 250 started at tick 0 give, for
  // Advance(250), ticks at 100, 200 and 250.
  for (;;) {
    TimerRecord* next = nullptr;
    for (auto& [id, timer] : world_->timers) {
      if (timer.Running && timer.Due <= target &&
          (next == nullptr || timer.Due < next->Due ||
           (timer.Due == next->Due && timer.Started < next->Started))) {
        next = &timer;
      }
    }
    // A midnight falls before a timer due at the same moment.
    DayWatchRecord* midnight = nullptr;
    for (auto& [id, watch] : world_->day_watches) {
      if (watch.Due <= target && (midnight == nullptr || watch.Due < midnight->Due) &&
          (next == nullptr || watch.Due <= next->Due)) {
        midnight = &watch;
      }
    }
    if (midnight != nullptr) {
      // The larger value is kept because a handler that called Advance itself may have moved the
      // clock beyond this due time, and the clock must not go back.
      world_->ticks = std::max(world_->ticks, midnight->Due);
      // As in FireDayChanges, renewed before the handler, which may remove the watch. It also
      // keeps the next pass from picking the same midnight again.
      midnight->Due = Backend::NextMidnightDue();
      midnight->Component->DayChanged();
      continue;
    }
    if (next == nullptr) {
      break;
    }
    world_->ticks = std::max(world_->ticks, next->Due);
    // Counted from the due time and not from the clock, so ticks keep their spacing even when they
    // run late. Done before Tick, so that a restart in the handler has the last word.
    next->Due += next->Period;
    // The handler may stop, restart or destroy this timer or any other: nothing of
    // `next` is used after the tick.
    next->Timer->Tick();
  }
  world_->ticks = std::max(world_->ticks, target);
}

// ---- User input

bool Environment::Reachable(ui::TWinControl& control) const {
  // IsVisible has already walked the whole chain of parents and found each window, so at() below
  // does not throw. The second walk is for the top-level window, the only one whose Minimized flag
  // counts.
  if (!control.HandleAllocated()) {
    return false;
  }
  HWND window = control.Peer()->Handle();
  if (!IsVisible(window)) {
    return false;
  }
  for (HWND at = window; at != nullptr;) {
    const WindowRecord& record = world_->windows.at(at);
    if (record.Parent == nullptr) {
      return !record.Minimized;
    }
    at = record.Parent;
  }
  return true;
}

bool Environment::ClickButton(ui::TButton& button) {
  if (!Reachable(button)) {
    return false;
  }
  button.Click();
  return true;
}

bool Environment::SelectListItem(ui::TListBox& list, int index) {
  if (!Reachable(list) || index < 0 || index >= list.Count()) {
    return false;
  }
  list.UserSelect(index);
  return true;
}

bool Environment::ClickCalendarDay(ui::TCalendar& calendar, int day) {
  const ui::TCalendar::Cell cell = calendar.CellOf(day);
  // A negative row is taken to mean that the day has no cell to click.
  if (cell.Row < 0) {
    return false;
  }
  return ClickCalendarCell(calendar, cell.Row, cell.Column);
}

bool Environment::ClickCalendarCell(ui::TCalendar& calendar, int row, int column) {
  if (!Reachable(calendar) || row < 0 || row >= ui::TCalendar::kRows || column < 0 ||
      column >= ui::TCalendar::kColumns) {
    return false;
  }
  calendar.UserClickCell(row, column);
  return true;
}

bool Environment::PressCalendarKey(ui::TCalendar& calendar, ui::CalendarKey key) {
  if (!Reachable(calendar)) {
    return false;
  }
  calendar.UserKey(key);
  return true;
}

// Does not ask for the form to be restored first: a minimized form can be closed, while
// PressEscape refuses it.
bool Environment::RequestClose(ui::TForm& form) {
  if (!form.HandleAllocated() || !IsVisible(form.Peer()->Handle())) {
    return false;
  }
  form.UserCloseRequest();
  return true;
}

bool Environment::PressEscape(ui::TForm& form) {
  if (!form.HandleAllocated() || !IsVisible(form.Peer()->Handle()) ||
      world_->windows.at(form.Peer()->Handle()).Minimized) {
    return false;
  }
  form.UserCancel();
  return true;
}

bool Environment::RestoreFromTaskbar() {
  const HWND owner = ui::Application().Handle();
  auto it = world_->windows.find(owner);
  if (it == world_->windows.end() || !it->second.Shown || !it->second.Minimized ||
      (it->second.ExStyle & WS_EX_TOOLWINDOW) != 0) {
    return false;
  }
  // Cleared before UserRestore, so that the application's handlers already see the owner window as
  // restored.
  it->second.Minimized = false;
  ui::Application().UserRestore();
  return true;
}

bool Environment::SendTrayMouse(HWND window, UINT code, UINT id) {
  // A copy of the icon, so the handler may remove or change the real one while the message is
  // delivered. A callback message of 0 means the icon has none to send.
  const std::optional<TrayIconState> icon = TrayIcon(window, id);
  if (!icon || icon->CallbackMessage == 0) {
    return false;
  }
  SendToWindow(window, icon->CallbackMessage, id, static_cast<LPARAM>(code));
  return true;
}

LRESULT Environment::SendToWindow(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto it = world_->windows.find(window);
  if (it == world_->windows.end() || it->second.Kind != WindowKind::Message) {
    throw std::logic_error("headless: not a live message window");
  }
  return it->second.Message->Deliver(msg, wparam, lparam);
}

void Environment::MoveCursor(int x, int y) {
  world_->cursor = POINT{x, y};
}
void Environment::SetCursorReadable(bool readable) {
  world_->cursor_readable = readable;
}
void Environment::SetKeyDown(int virtual_key, bool down) {
  world_->keys_down[virtual_key] = down;
}

// ---- Modal loops

void Environment::ChooseInNextPopup(int index) {
  // The index is not checked here. One outside the menu is still recorded as chosen, but
  // TPopupMenu::Popup then clicks nothing.
  popup_answers_.push_back([index](const PopupRecord&) { return index; });
}

void Environment::DismissNextPopup() {
  popup_answers_.push_back([](const PopupRecord&) { return -1; });
}

void Environment::WhileNextPopupOpen(std::function<int(const PopupRecord&)> while_open) {
  popup_answers_.push_back(std::move(while_open));
}

void Environment::WhileNextMessageBoxOpen(std::function<void(const MessageBoxRecord&)> while_open) {
  box_answers_.push_back(std::move(while_open));
}

// ---- The notification area

std::vector<TrayIconState> Environment::TrayIcons() const {
  return world_->tray;
}

std::optional<TrayIconState> Environment::TrayIcon(HWND window, UINT id) const {
  for (const TrayIconState& icon : world_->tray) {
    if (icon.Window == window && icon.Id == id) {
      return icon;
    }
  }
  return std::nullopt;
}

std::string Environment::IconDescription(HWND window, UINT id) const {
  const auto it = world_->icon_descriptions.find({window, id});
  return it == world_->icon_descriptions.end()
             ? std::string()
             : std::string(it->second.Chars.data(), it->second.Size);
}

void Environment::RestartNotificationArea() {
  // Emptied before the message goes out, so a listener that adds its icon again is not refused
  // because the old one is present.
  world_->tray.clear();
  // Registration gives the same number for the same name, so this is the number a program got when
  // it registered that name itself.
  const UINT created = RegisterWindowMessageA("TaskbarCreated");
  std::vector<HWND> listeners;
  for (const auto& [handle, record] : world_->windows) {
    if (record.Kind == WindowKind::Message) {
      listeners.push_back(handle);
    }
  }
  for (HWND window : listeners) {
    // A listener's handler may destroy another listener.
    if (auto it = world_->windows.find(window); it != world_->windows.end()) {
      it->second.Message->Deliver(created, 0, 0);
    }
  }
}

void Environment::SetNotificationAreaAvailable(bool available) {
  world_->area_available = available;
}

void Environment::RefuseNextAdds(int count) {
  world_->adds_to_refuse = count;
}

// Clears the history only. Queued answers, loop steps, live windows and tray icons are untouched.
void Environment::ClearRecords() {
  notify_requests_.clear();
  show_window_calls_.clear();
  message_boxes_.clear();
  popups_.clear();
  default_processed_.clear();
}

// ---- Windows and icons

std::optional<WindowInfo> Environment::Window(HWND window) const {
  auto it = world_->windows.find(window);
  if (it == world_->windows.end()) {
    return std::nullopt;
  }
  const WindowRecord& r = it->second;
  return WindowInfo{r.Kind,  r.Control,       r.Parent,
                    r.Shown, r.Minimized,     r.ExStyle,
                    r.Syncs, r.Invalidations, r.AccessibilityChanges};
}

// Climbs from the window to its top-level parent and stops at the first one that is hidden or no
// longer exists. A null handle skips the loop, hence the test at the end.
bool Environment::IsVisible(HWND window) const {
  for (HWND at = window; at != nullptr;) {
    auto it = world_->windows.find(at);
    if (it == world_->windows.end() || !it->second.Shown) {
      return false;
    }
    at = it->second.Parent;
  }
  return window != nullptr;
}

bool Environment::IsOwnerWindow(HWND window) const {
  auto it = world_->windows.find(window);
  return it != world_->windows.end() && it->second.Kind == WindowKind::Owner;
}

bool Environment::IsMainForm(HWND window) const {
  auto it = world_->windows.find(window);
  if (it == world_->windows.end() || it->second.Kind != WindowKind::Form) {
    return false;
  }
  try {
    return ui::Application().MainForm() == it->second.Control;
  } catch (const std::logic_error&) {
    return false;  // no application object
  }
}

ui::TWinControl* Environment::ControlOf(HWND window) const {
  auto it = world_->windows.find(window);
  return it == world_->windows.end() ? nullptr : it->second.Control;
}

// The pointer leads into the world's own table, so it must not be used after the handle has been
// destroyed.
const ui::IconImage* Environment::IconPicture(HICON icon) const {
  auto it = world_->icons.find(icon);
  return it == world_->icons.end() ? nullptr : &it->second;
}

LiveCounts Environment::Live() const {
  LiveCounts counts;
  counts.Windows = static_cast<int>(world_->windows.size());
  counts.Icons = static_cast<int>(world_->icons.size());
  counts.Timers = static_cast<int>(world_->timers.size());
  counts.RunningTimers =
      static_cast<int>(std::count_if(world_->timers.begin(), world_->timers.end(),
                                     [](const auto& entry) { return entry.second.Running; }));
  counts.Menus = popups_open_;
  counts.DayWatches = static_cast<int>(world_->day_watches.size());
  return counts;
}

bool Environment::SessionClaimed() const {
  return world_->session_holder != nullptr;
}

// ---- The event loop

void Environment::ScriptEventLoop(std::vector<std::function<void()>> steps) {
  // Replaces a script that has not run yet. RunEventLoop takes the steps away, so each script
  // serves one run.
  loop_steps_ = std::move(steps);
}

}  // namespace headless
