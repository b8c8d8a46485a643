#include <string>

#include "calendar_grid.h"
#include "context.h"
#include "painting.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

namespace {

constexpr int kRows = ui::CalendarGrid::kRows;
constexpr int kColumns = ui::CalendarGrid::kColumns;

}  // namespace

CalendarPeer::CalendarPeer(ui::TCalendar& calendar) : calendar_(calendar) {
  const char* name =
      Context::Get().Register("VellomiraCalendar", &WindowProcOf<CalendarPeer>, CS_DBLCLKS);
  window_.Reset(CreateChild(name, WS_TABSTOP, WS_EX_CLIENTEDGE, calendar_, "", this));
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
        const int day = calendar_.CellDay(row, column);
        if (day == 0) {
          continue;
        }
        RECT cell = ToRect(grid.Cell(row, column));
        const bool selected = day == calendar_.Day();
        if (selected) {
          FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        if (calendar_.IsToday(day)) {
          UniqueBrush red(CreateSolidBrush(RGB(0xC0, 0, 0)));
          FrameRect(dc, &cell, red.Get());
        }
        if (selected && focused) {
          RECT inner = cell;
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

void CalendarPeer::OnFocusChange() {
  InvalidateRect(window_.Get(), nullptr, FALSE);
}

}  // namespace win32
