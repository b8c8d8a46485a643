#include <algorithm>
#include <stdexcept>
#include <utility>

#include "backend.h"
#include "world.h"

namespace headless {

namespace {

Environment* g_current = nullptr;

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a Gregorian date (eras of 400 years from 1 March of year 0).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                           // [0, 399]
  const std::int64_t doy = (153 * ((m + 9) % 12) + 2) / 5 + d - 1;  // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;   // [0, 146096]
  return era * 146097 + doe - 719468;
}

ui::CalendarDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                    // [1, 31]
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                       // [1, 12]
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - (a % b < 0 ? 1 : 0);
}

}  // namespace

Environment* CurrentOrNull() {
  return g_current;
}

std::ostream& operator<<(std::ostream& out, const LiveCounts& c) {
  return out << "{windows " << c.Windows << ", icons " << c.Icons << ", timers " << c.Timers << " ("
             << c.RunningTimers << " running), menus " << c.Menus << "}";
}

Environment::Environment() : world_(std::make_unique<World>()) {
  if (g_current != nullptr) {
    throw std::logic_error("headless: another Environment lives already");
  }
  SetNow(DateTime{});
  g_current = this;
}

Environment::~Environment() {
  g_current = nullptr;
}

// ---- Clocks

void Environment::SetNow(const DateTime& now) {
  world_->wall_at_base = DaysFromCivil(now.Year, now.Month, now.Day) * kMsPerDay +
                         ((now.Hour * 60LL + now.Minute) * 60 + now.Second) * 1000 +
                         now.Millisecond;
  world_->tick_base = world_->ticks;
}

DateTime Environment::Now() const {
  const std::int64_t wall = world_->wall_at_base + (world_->ticks - world_->tick_base);
  const std::int64_t days = FloorDiv(wall, kMsPerDay);
  std::int64_t ms = wall - days * kMsPerDay;  // [0, 86399999]
  const ui::CalendarDate date = CivilFromDays(days);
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
  for (;;) {
    TimerRecord* next = nullptr;
    for (auto& [id, timer] : world_->timers) {
      if (timer.Running && timer.Due <= target &&
          (next == nullptr || timer.Due < next->Due ||
           (timer.Due == next->Due && timer.Started < next->Started))) {
        next = &timer;
      }
    }
    if (next == nullptr) {
      break;
    }
    world_->ticks = std::max(world_->ticks, next->Due);
    next->Due += next->Period;
    // The handler may stop, restart or destroy this timer or any other: nothing of
    // `next` is used after the tick.
    next->Timer->Tick();
  }
  world_->ticks = std::max(world_->ticks, target);
}

// ---- User input

bool Environment::Reachable(ui::TWinControl& control) const {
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

bool Environment::RequestClose(ui::TForm& form) {
  if (!form.HandleAllocated() || !IsVisible(form.Peer()->Handle())) {
    return false;
  }
  form.UserCloseRequest();
  return true;
}

bool Environment::SendTrayMouse(HWND window, UINT code, UINT id) {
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

void Environment::RestartNotificationArea() {
  world_->tray.clear();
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
  return WindowInfo{r.Kind,      r.Control, r.Parent, r.Shown,
                    r.Minimized, r.ExStyle, r.Syncs,  r.Invalidations};
}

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
  return counts;
}

// ---- The event loop

void Environment::ScriptEventLoop(std::vector<std::function<void()>> steps) {
  loop_steps_ = std::move(steps);
}

}  // namespace headless
