/*
 * Shows a month calendar in a child window of its own and lets the mouse, the keyboard and a
 * screen reader work it. Input is turned into a cell or a key and handed to the calendar, which
 * holds the date; nothing here computes a new one. Sync is the way back: it repaints and, when the
 * date differs from the last one told, raises the reader's events. Painting, hit testing and the
 * reader's bounds each build the grid afresh from the client size, so they agree after a resize.
 * The reader's children are the column headers followed by the days, an order that Items, Select
 * and the raised events share.
 */
#include <cstdint>
#include <string>

#include "calendar_grid.h"
#include "calendar_rules.h"
#include "context.h"
#include "painting.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

namespace {

constexpr int kRows = ui::CalendarGrid::kRows;
constexpr int kColumns = ui::CalendarGrid::kColumns;

std::string MonthAndYear(const ui::TCalendar& calendar) {
  return std::string(calendar_rules::MonthName(calendar.Month())) + " " +
         std::to_string(calendar.Year());
}

}  // namespace

// The date told starts as the current one, so a first Sync without a change raises no events. The
// accessible server comes after the window because it needs its handle.
CalendarPeer::CalendarPeer(ui::TCalendar& calendar) : calendar_(calendar), told_(calendar.Date()) {
  const char* name =
      Context::Get().Register("VellomiraCalendar", &WindowProcOf<CalendarPeer>, CS_DBLCLKS);
  window_.Reset(CreateChild(name, WS_TABSTOP, WS_EX_CLIENTEDGE, calendar_, "", this));
  accessible_ =
      std::make_unique<AccessibleServer>(window_.Get(), static_cast<AccessibleContent&>(*this));
}

void CalendarPeer::Sync() {
  SyncChildWindow(window_.Get(), calendar_);
  InvalidateRect(window_.Get(), nullptr, FALSE);
  if (calendar_.Date() == told_) {
    return;
  }
  // By key, click or program: the reader follows the selected day.
  const bool other_month = calendar_.Year() != told_.Year || calendar_.Month() != told_.Month;
  // Stored before the events go out, so a Sync entered again while they are raised finds nothing
  // new to tell.
  told_ = calendar_.Date();
  const long child = DayChild(calendar_.Day());
  if (other_month) {
    accessible_->Notify(EVENT_OBJECT_REORDER, CHILDID_SELF);
    // Without an accessible name of its own the calendar is named by month and year, so only then
    // does another month rename it.
    if (calendar_.AccessibleName().empty()) {
      accessible_->Notify(EVENT_OBJECT_NAMECHANGE, CHILDID_SELF);
    }
  }
  accessible_->Notify(EVENT_OBJECT_VALUECHANGE, CHILDID_SELF);
  accessible_->Notify(EVENT_OBJECT_SELECTION, child);
  // A focus event while another window has the keyboard would draw the reader away from it.
  if (GetFocus() == window_.Get()) {
    accessible_->Notify(EVENT_OBJECT_FOCUS, child);
  }
}

void CalendarPeer::AccessibilityChanged(ui::TControl& /*control*/) {
  accessible_->Notify(EVENT_OBJECT_NAMECHANGE, CHILDID_SELF);
  accessible_->Notify(EVENT_OBJECT_DESCRIPTIONCHANGE, CHILDID_SELF);
}

std::string CalendarPeer::Name() const {
  return calendar_.AccessibleName().empty() ? MonthAndYear(calendar_) : calendar_.AccessibleName();
}

std::string CalendarPeer::Value() const {
  return calendar_.DateName(calendar_.Day());
}

std::vector<AccessibleItem> CalendarPeer::Items() const {
  HWND window = window_.Get();
  RECT client{};
  GetClientRect(window, &client);
  const auto grid = ui::CalendarGrid::For(client.right, client.bottom);
  const bool focused = GetFocus() == window;
  std::vector<AccessibleItem> items;
  for (int column = 0; column < kColumns; ++column) {
    AccessibleItem header;
    header.Role = ROLE_SYSTEM_COLUMNHEADER;
    header.Name = calendar_.LongDayName(column);
    header.State = STATE_SYSTEM_READONLY;
    header.Bounds = ToRect(grid.HeaderCell(column));
    // Headers stand for -1..-7, beside the days' 1..31.
    header.Source = reinterpret_cast<const void*>(static_cast<std::intptr_t>(-1 - column));
    items.push_back(std::move(header));
  }
  // Only days of the shown month become children; blank cells have none, so ids run on without
  // gaps.
  const int days = ui::DaysInMonth(calendar_.Year(), calendar_.Month());
  for (int day = 1; day <= days; ++day) {
    AccessibleItem cell;
    cell.Role = ROLE_SYSTEM_CELL;
    cell.Name = calendar_.DateName(day);
    if (calendar_.IsToday(day)) {
      cell.Description = "Today";
    }
    cell.State = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
    if (day == calendar_.Day()) {
      cell.State |= STATE_SYSTEM_SELECTED;
      if (focused) {
        cell.State |= STATE_SYSTEM_FOCUSED;
      }
    }
    const auto at = calendar_.CellOf(day);
    cell.Bounds = ToRect(grid.Cell(at.Row, at.Column));
    cell.Source = reinterpret_cast<const void*>(static_cast<std::intptr_t>(day));
    items.push_back(std::move(cell));
  }
  return items;
}

// Undoes the numbering of Items: with seven headers, child 8 is day 1 and child 21 is day 14. A
// header gives 0 or less and is refused, as is a child past the month's last day.
bool CalendarPeer::Select(long child) {
  const long day = child - kColumns;
  if (day < 1 || day > ui::DaysInMonth(calendar_.Year(), calendar_.Month())) {
    return false;
  }
  // As a click on the day's cell.
  const auto at = calendar_.CellOf(static_cast<int>(day));
  calendar_.UserClickCell(at.Row, at.Column);
  return true;
}

LRESULT CalendarPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint(window);
      return 0;
    // Claims the background as erased; OnPaint fills the whole client area in its buffer, and
    // erasing first would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(lparam);
      return 0;
    // With CS_DBLCLKS the second of two quick presses arrives as this message; without the case it
    // would be lost.
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDown(lparam);
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(wparam);
    // Without this a dialog's keyboard navigation would take the arrows to move between controls.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      OnFocusChange(true);
      return 0;
    case WM_KILLFOCUS:
      OnFocusChange(false);
      return 0;
    case WM_GETOBJECT:
      return accessible_->OnGetObject(wparam, lparam);
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

void CalendarPeer::OnPaint(HWND window) {
  PaintScope paint(window);
  RECT client{};
  GetClientRect(window, &client);
  const auto grid = ui::CalendarGrid::For(client.right, client.bottom);
  const bool focused = GetFocus() == window;
  PaintBuffered(paint.DC(), paint.Area(), [&](HDC dc) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SelectScope font(dc, Context::Get().Font(calendar_.Font(), Scale::Of(window)));

    RECT header{0, 0, client.right, grid.HeaderHeight};
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int column = 0; column < kColumns; ++column) {
      RECT cell = ToRect(grid.HeaderCell(column));
      const std::string name = calendar_.DayName(column);
      DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &cell,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        // Zero marks a cell that holds no day of this month; it keeps the plain background.
        const int day = calendar_.CellDay(row, column);
        if (day == 0) {
          continue;
        }
        RECT cell = ToRect(grid.Cell(row, column));
        const bool selected = day == calendar_.Day();
        if (selected) {
          FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        // Framed after the highlight is filled, so today still shows its frame when it is also the
        // selected day.
        if (calendar_.IsToday(day)) {
          UniqueBrush red(CreateSolidBrush(RGB(0xC0, 0, 0)));
          FrameRect(dc, &cell, red.Get());
        }
        if (selected && focused) {
          RECT inner = cell;
          // The inset, scaled to the display, keeps the dotted focus rectangle inside the frame of
          // today.
          const int inset = Scale::Of(window).Px(2);
          InflateRect(&inner, -inset, -inset);
          DrawFocusRect(dc, &inner);
        }
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const std::string text = std::to_string(day);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
    }
  });
}

void CalendarPeer::OnLeftButtonDown(LPARAM position) {
  HWND window = window_.Get();
  // Focus moves before the hit is looked up, so a press that misses every cell still brings the
  // keyboard here, and the focus event names the day selected before the click.
  if (GetFocus() != window) {
    SetFocus(window);
  }
  RECT client{};
  GetClientRect(window, &client);
  const auto hit =
      ui::CalendarGrid::For(client.right, client.bottom)
          .HitTest(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
  if (hit.Found) {
    calendar_.UserClickCell(hit.Row, hit.Column);
  }
}

LRESULT CalendarPeer::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      calendar_.UserKey(ui::CalendarKey::Left);
      return 0;
    case VK_RIGHT:
      calendar_.UserKey(ui::CalendarKey::Right);
      return 0;
    case VK_UP:
      calendar_.UserKey(ui::CalendarKey::Up);
      return 0;
    case VK_DOWN:
      calendar_.UserKey(ui::CalendarKey::Down);
      return 0;
    case VK_HOME:
      calendar_.UserKey(ui::CalendarKey::Home);
      return 0;
    case VK_END:
      calendar_.UserKey(ui::CalendarKey::End);
      return 0;
    default:
      return DefWindowProcA(window_.Get(), WM_KEYDOWN, key, 0);
  }
}

void CalendarPeer::OnFocusChange(bool focused) {
  // The focus rectangle is drawn only while the window has the keyboard, so gaining and losing it
  // both need a repaint.
  InvalidateRect(window_.Get(), nullptr, FALSE);
  if (focused) {
    // After the system's focus event of the window: the reader goes on to the day.
    accessible_->Notify(EVENT_OBJECT_FOCUS, DayChild(calendar_.Day()));
  }
}

}  // namespace win32
