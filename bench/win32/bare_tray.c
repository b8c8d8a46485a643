/* The yardstick of the Windows program's start-up figures: the least a Win32 program must
 * do to live in the notification area. One hidden window, one icon, a menu with Exit. */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

static const UINT kCallback = WM_APP + 1;
static const UINT kExit = 1;

static void AddIcon(HWND window) {
  // Sets cbSize and zeroes every other field, so only the fields assigned below carry values.
  NOTIFYICONDATAA data = {sizeof(data)};
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  lstrcpynA(data.szTip, "Bare tray", sizeof(data.szTip));
  Shell_NotifyIconA(NIM_ADD, &data);
}

static void DeleteIcon(HWND window) {
  NOTIFYICONDATAA data = {sizeof(data)};
  data.hWnd = window;
  // Window and uID together identify the icon, so both must match what AddIcon passed.
  data.uID = 1;
  Shell_NotifyIconA(NIM_DELETE, &data);
}

static void ShowMenu(HWND window) {
  POINT at;
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kExit, "Exit");
  GetCursorPos(&at);
  // Without the foreground, the menu would stay open when the user clicks elsewhere.
  SetForegroundWindow(window);
  // TPM_RETURNCMD hands back the chosen id, or 0 when the menu is dismissed, so no WM_COMMAND
  // handler is needed.
  if (TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window,
                     NULL) == kExit) {
    DestroyWindow(window);
  }
  PostMessageA(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
      AddIcon(window);
      return 0;
    case WM_DESTROY:
      // The handle is still valid during WM_DESTROY, so the icon goes before its window does.
      DeleteIcon(window);
      PostQuitMessage(0);
      return 0;
    default:
      // The shell delivers the icon's mouse message in lparam; either button opens the menu on
      // press.
      if (msg == kCallback && (lparam == WM_LBUTTONDOWN || lparam == WM_RBUTTONDOWN)) {
        ShowMenu(window);
        return 0;
      }
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA description = {0};
  MSG msg;
  (void)previous;
  (void)command_line;
  (void)show;
  description.lpfnWndProc = WindowProc;
  description.hInstance = instance;
  description.lpszClassName = "BareTray";
  RegisterClassA(&description);
  // WM_CREATE runs inside this call, so the icon is added before the loop starts. Without
  // WS_VISIBLE the window stays hidden.
  CreateWindowExA(WS_EX_TOOLWINDOW, "BareTray", "Bare tray", WS_POPUP, 0, 0, 0, 0, NULL, NULL,
                  instance, NULL);
  // Ends on WM_QUIT, which returns 0, and on an error, which returns -1.
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
