#include <string>

#include "context.h"
#include "painting.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

namespace {

constexpr int kRows = ui::TCalendar::kRows;
constexpr int kColumns = ui::TCalendar::kColumns;

bool IsToday(const ui::TCalendar& calendar, int day) {
  const ui::CalendarDate today = ui::backend::Today();
  return today.Year == calendar.Year() && today.Month == calendar.Month() && today.Day == day;
}

}  // namespace

RECT CalendarPeer::Grid::Cell(int row, int column) const {
  const int left = column * Width / kColumns;
  const int right = (column + 1) * Width / kColumns;
  const int top = HeaderHeight + row * RowHeight;
  return {left, top, right, top + RowHeight};
}

bool CalendarPeer::Grid::HitTest(POINT point, int& row, int& column) const {
  if (point.x < 0 || point.x >= Width || point.y < HeaderHeight ||
      point.y >= HeaderHeight + kRows * RowHeight) {
    return false;
  }
  row = (point.y - HeaderHeight) / RowHeight;
  // The column whose cell, as Cell draws it, holds x: the last one starting at or before x.
  column = (kColumns * (point.x + 1) - 1) / Width;
  return true;
}

CalendarPeer::Grid CalendarPeer::GridFor(int width, int height) {
  // Seven equal rows where they fit; the day-name row takes what is left over.
  const int row_height = height / (kRows + 1);
  return {height - kRows * row_height, row_height, width};
}

CalendarPeer::CalendarPeer(ui::TCalendar& calendar) : calendar_(calendar) {
  const char* name =
      Context::Get().Register("VellomiraCalendar", &WindowProcOf<CalendarPeer>, CS_DBLCLKS);
  const ui::TRect& b = calendar_.Bounds();
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
  if (calendar_.Visible()) {
    style |= WS_VISIBLE;
  }
  HWND parent = calendar_.Parent() != nullptr ? calendar_.Parent()->Handle() : nullptr;
  window_.Reset(CreateWindowExA(WS_EX_CLIENTEDGE, name, "", style, b.Left, b.Top, b.Width, b.Height,
                                parent, nullptr, Context::Get().Instance(), this));
  if (!window_) {
    throw std::runtime_error("cannot create the window of a calendar");
  }
}

void CalendarPeer::Sync() {
  SyncChildWindow(window_.Get(), calendar_);
  InvalidateRect(window_.Get(), nullptr, FALSE);
}

LRESULT CalendarPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(lparam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDown(lparam);
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(wparam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      OnFocusChange();
      return 0;
    case WM_KILLFOCUS:
      OnFocusChange();
      return 0;
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

void CalendarPeer::OnPaint(HWND window) {
  PaintScope paint(window);
  RECT client{};
  GetClientRect(window, &client);
  const Grid grid = GridFor(client.right, client.bottom);
  const bool focused = GetFocus() == window;
  PaintBuffered(paint.DC(), paint.Area(), [&](HDC dc) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SelectScope font(dc, Context::Get().Font(calendar_.Font()));

    RECT header{0, 0, client.right, grid.HeaderHeight};
    FillRect(dc, &header, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int column = 0; column < kColumns; ++column) {
      RECT cell = grid.Cell(0, column);
      cell.top = 0;
      cell.bottom = grid.HeaderHeight;
      const std::string name = calendar_.DayName(column);
      DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &cell,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const int day = calendar_.CellDay(row, column);
        if (day == 0) {
          continue;
        }
        RECT cell = grid.Cell(row, column);
        const bool selected = day == calendar_.Day();
        if (selected) {
          FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        if (IsToday(calendar_, day)) {
          UniqueBrush red(CreateSolidBrush(RGB(0xC0, 0, 0)));
          FrameRect(dc, &cell, red.Get());
        }
        if (selected && focused) {
          RECT inner = cell;
          InflateRect(&inner, -2, -2);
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
  if (GetFocus() != window) {
    SetFocus(window);
  }
  RECT client{};
  GetClientRect(window, &client);
  const POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  int row = 0;
  int column = 0;
  if (GridFor(client.right, client.bottom).HitTest(point, row, column)) {
    calendar_.UserClickCell(row, column);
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

void CalendarPeer::OnFocusChange() {
  InvalidateRect(window_.Get(), nullptr, FALSE);
}

}  // namespace win32
