/* The second yardstick of the Windows program's start-up: a bare program that makes the
 * platform calls the program's design asks for at start-up, in the program's order, and
 * nothing else. An owner window with the tool-window style; 29 hidden top-level windows,
 * one per notification-area icon component; the animation and hourly timers; the phase
 * icon added; the 28 holders' deletes of icons never added; the start-up's delete and add
 * of the phase icon; the main window (570 x 364 client area), shown minimised without
 * activation. The time to the docked icon is the time to the first add. Exit from the
 * icon's menu ends it. */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

static const UINT kCallback = WM_APP + 1;
static const UINT kExit = 1;
enum { kIconWindows = 29 };

static HWND icon_windows[kIconWindows];

static void Notify(DWORD action, HWND window) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = 88; /* the first version of the record, as the program uses */
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  lstrcpynA(data.szTip, "Bare calls", sizeof(data.szTip));
  Shell_NotifyIconA(action, &data);
}

static void ShowMenu(HWND window) {
  POINT at;
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kExit, "Exit");
  GetCursorPos(&at);
  SetForegroundWindow(window);
  if (TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window,
                     NULL) == kExit) {
    Notify(NIM_DELETE, icon_windows[0]);
    PostQuitMessage(0);
  }
  PostMessageA(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

static LRESULT CALLBACK IconProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kCallback && (lparam == WM_LBUTTONDOWN || lparam == WM_RBUTTONDOWN)) {
    ShowMenu(window);
    return 0;
  }
  return DefWindowProcA(window, msg, wparam, lparam);
}

static HWND Make(const char* window_class, const char* title, DWORD style, DWORD ex_style,
                 int w, int h, HWND owner, HINSTANCE instance) {
  return CreateWindowExA(ex_style, window_class, title, style, 0, 0, w, h, owner, NULL, instance,
                         NULL);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA description = {0};
  RECT main_rect = {0, 0, 570, 364};
  const DWORD main_style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  HWND owner, main_window;
  MSG msg;
  int i;
  (void)previous;
  (void)command_line;
  (void)show;
  description.lpfnWndProc = DefWindowProcA;
  description.hInstance = instance;
  description.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  description.lpszClassName = "BareCallsWindow";
  RegisterClassA(&description);
  description.lpfnWndProc = IconProc;
  description.lpszClassName = "BareCallsIcon";
  RegisterClassA(&description);

  owner = Make("BareCallsWindow", "Bare calls", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, NULL, instance);
  for (i = 0; i < kIconWindows; ++i) {
    icon_windows[i] = Make("BareCallsIcon", "", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, NULL, instance);
  }
  SetTimer(owner, 1, 100, NULL);
  SetTimer(owner, 2, 3600000, NULL);
  Notify(NIM_ADD, icon_windows[0]);
  for (i = 1; i < kIconWindows; ++i) {
    Notify(NIM_DELETE, icon_windows[i]);
  }
  Notify(NIM_DELETE, icon_windows[0]);
  Notify(NIM_ADD, icon_windows[0]);
  AdjustWindowRectEx(&main_rect, main_style, FALSE, WS_EX_CONTROLPARENT);
  main_window = Make("BareCallsWindow", "Bare calls", main_style, WS_EX_CONTROLPARENT,
                     main_rect.right - main_rect.left, main_rect.bottom - main_rect.top, owner,
                     instance);
  ShowWindow(main_window, SW_SHOWMINNOACTIVE);

  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
