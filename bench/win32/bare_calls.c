/* The fair yardstick of the Windows program's start-up: a bare program that makes the
 * platform calls the program makes at start-up, in its order, and nothing else. It
 * mirrors the start-up of Vellomira.exe as a Wine relay trace of user32 and shell32 shows
 * it (platform/win32: context.cpp, instance.cpp, peers.cpp, message_window.cpp,
 * daychange.cpp, icons.cpp; the sequence of window/Vellomira.cpp and TForm1):
 *   - the program's manifest (bench.sh links it in: version 6 of the common controls,
 *     aware of each monitor's scale);
 *   - the "open" message registered; the common controls' standard classes initialised;
 *     the backend's and the instance's hidden tool windows; the owner window, then given
 *     the tool-window style;
 *   - a timer set and killed (a component timer made disabled);
 *   - 29 message-only windows, one per notification-area icon component;
 *   - the hourly timer (set, then its interval changed); the clock's hidden window;
 *   - the start icon made from its bytes; the shown icon's window made top-level (its
 *     message-only one destroyed) and the icon added; the owner hidden;
 *   - the 28 holders' deletes of icons never added, each with its icon made;
 *   - the phase icon deleted and added, the animation timer, deleted and added again;
 *   - the main window (570 x 364 client area, owned by the owner window) with its icon,
 *     two fonts and seven controls (a hidden button, the panel, the calendar, the year
 *     list of 2001 rows, the month list of 12, each subclassed and asking whether a
 *     screen reader runs, Hide and Exit), shown minimised without activation. With no reader running, COM and
 *     the accessibility libraries wait for a reader's first question, in the program as
 *     here.
 * bench.sh checks that the two make as many top-level, child and message-only windows.
 * The time to the docked icon is the time to the first add. Exit from the icon's menu
 * ends it. */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>

static const UINT kCallback = 0x800;
static const UINT kExit = 1;
static const UINT_PTR kAnimationTimer = 1;
static const UINT_PTR kRefreshTimer = 2;
enum { kHolders = 28, kIconComponents = kHolders + 1 };

static HWND icon_windows[kIconComponents];  // [0]: the shown icon's
static HICON shown_icon;

/* Each list asks whether a screen reader runs, to be annotated for it as it is made. */
static BOOL ScreenReaderRuns(void) {
  BOOL runs = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &runs, 0) && runs;
}

/* A 32-bit icon of `side` pixels as an .ico image holds it: a bitmap header, the colour
 * rows and the mask. CreateIconFromResourceEx reads it as the program's icons are read. */
static HICON MakeIcon(int side) {
  static BYTE bits[sizeof(BITMAPINFOHEADER) + 64 * 64 * 4 + 64 * 8];
  BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)bits;
  DWORD* pixels = (DWORD*)(bits + sizeof(BITMAPINFOHEADER));
  const DWORD colour_bytes = (DWORD)(side * side * 4);
  const DWORD mask_bytes = (DWORD)(((side + 31) / 32 * 4) * side);
  int i;
  ZeroMemory(bits, sizeof(bits));
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = side;
  header->biHeight = side * 2;
  header->biPlanes = 1;
  header->biBitCount = 32;
  for (i = 0; i < side * side; ++i) {
    pixels[i] = 0xFFD0D0D0;
  }
  return CreateIconFromResourceEx(bits, sizeof(BITMAPINFOHEADER) + colour_bytes + mask_bytes,
                                  TRUE, 0x00030000, side, side, LR_DEFAULTCOLOR);
}

static void Notify(DWORD action, HWND window, HICON icon) {
  NOTIFYICONDATAA data;
  ZeroMemory(&data, sizeof(data));
  data.cbSize = 88; /* the first version of the record, as the program uses */
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = icon;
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
    Notify(NIM_DELETE, icon_windows[0], shown_icon);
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

static void Register(const char* name, WNDPROC proc, HINSTANCE instance) {
  WNDCLASSEXA description;
  ZeroMemory(&description, sizeof(description));
  description.cbSize = sizeof(description);
  description.lpfnWndProc = proc;
  description.hInstance = instance;
  description.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  description.lpszClassName = name;
  RegisterClassExA(&description);
}

static HWND Hidden(const char* window_class, HWND parent, HINSTANCE instance) {
  return CreateWindowExA(WS_EX_TOOLWINDOW, window_class, "", WS_POPUP, 0, 0, 0, 0, parent, NULL,
                         instance, NULL);
}

static HWND Child(const char* window_class, const char* text, DWORD style, DWORD ex_style, int x,
                  int y, int w, int h, HWND parent, int id, HFONT font, HINSTANCE instance) {
  HWND child = CreateWindowExA(ex_style, window_class, text, style, x, y, w, h, parent,
                               (HMENU)(INT_PTR)id, instance, NULL);
  SendMessageA(child, WM_SETFONT, (WPARAM)font, FALSE);
  return child;
}

/* Each list is subclassed as it is made, for a reader's first question. */
static LRESULT CALLBACK ListProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam,
                                 UINT_PTR id, DWORD_PTR data) {
  (void)id;
  (void)data;
  return DefSubclassProc(window, msg, wparam, lparam);
}

static void FillList(HWND list, int first, int count) {
  char text[8];
  int i;
  SendMessageA(list, LB_SETITEMHEIGHT, 0, 13);
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_INITSTORAGE, (WPARAM)count, (LPARAM)(count * 5));
  for (i = 0; i < count; ++i) {
    wsprintfA(text, "%d", first + i);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)text);
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  SendMessageA(list, LB_SETTOPINDEX, 0, 0);
  SetWindowSubclass(list, ListProc, 0, 0);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  const DWORD main_style = WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD list_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                           LBS_NOINTEGRALHEIGHT;
  RECT main_rect = {0, 0, 570, 364};
  LOGFONTA description;
  HWND backend, owner, main_window, clock;
  HFONT regular, bold;
  MSG msg;
  int i;
  (void)previous;
  (void)command_line;
  (void)show;

  RegisterWindowMessageA("BareCalls.Open");
  {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
  }
  Register("BareCallsBackend", DefWindowProcA, instance);
  backend = Hidden("BareCallsBackend", NULL, instance);
  Register("BareCallsInstance", DefWindowProcA, instance);
  Hidden("BareCallsInstance", NULL, instance);
  Register("BareCallsApplication", DefWindowProcA, instance);
  owner = CreateWindowExA(0, "BareCallsApplication", "", WS_POPUP | WS_CLIPSIBLINGS, 512, 384, 0,
                          0, NULL, NULL, instance, NULL);
  SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  SetTimer(backend, kAnimationTimer, 1000, NULL);
  KillTimer(backend, kAnimationTimer);

  Register("BareCallsIcon", IconProc, instance);
  for (i = 0; i < kIconComponents; ++i) {
    icon_windows[i] = Hidden("BareCallsIcon", HWND_MESSAGE, instance);
  }
  SetTimer(backend, kRefreshTimer, 1000, NULL);
  SetTimer(backend, kRefreshTimer, 3600000, NULL);
  Register("BareCallsClock", DefWindowProcA, instance);
  clock = Hidden("BareCallsClock", NULL, instance);
  (void)clock;

  /* The start icon; the shown icon's window made top-level, to hear broadcasts. */
  shown_icon = MakeIcon(32);
  {
    HWND top = Hidden("BareCallsIcon", NULL, instance);
    DestroyWindow(icon_windows[0]);
    icon_windows[0] = top;
  }
  Notify(NIM_ADD, icon_windows[0], shown_icon);
  ShowWindow(owner, SW_HIDE);
  for (i = 1; i < kIconComponents; ++i) {
    Notify(NIM_DELETE, icon_windows[i], MakeIcon(16));
  }
  shown_icon = MakeIcon(16);
  Notify(NIM_DELETE, icon_windows[0], shown_icon);
  Notify(NIM_ADD, icon_windows[0], shown_icon);
  SetTimer(backend, kAnimationTimer, 100, NULL);
  shown_icon = MakeIcon(16);
  Notify(NIM_DELETE, icon_windows[0], shown_icon);
  Notify(NIM_ADD, icon_windows[0], shown_icon);

  Register("BareCallsForm", DefWindowProcA, instance);
  AdjustWindowRectEx(&main_rect, main_style, FALSE, WS_EX_CONTROLPARENT);
  main_window = CreateWindowExA(WS_EX_CONTROLPARENT, "BareCallsForm", "Bare calls", main_style,
                                224, 189, main_rect.right - main_rect.left,
                                main_rect.bottom - main_rect.top, owner, NULL, instance, NULL);
  SendMessageA(main_window, WM_SETICON, ICON_BIG, (LPARAM)MakeIcon(32));
  ZeroMemory(&description, sizeof(description));
  description.lfHeight = -11;
  description.lfWeight = FW_NORMAL;
  lstrcpynA(description.lfFaceName, "MS Sans Serif", LF_FACESIZE);
  regular = CreateFontIndirectA(&description);
  description.lfWeight = FW_BOLD;
  bold = CreateFontIndirectA(&description);
  Child("BUTTON", "", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 152, 288, 201, 25, main_window,
        100, regular, instance);
  Register("BareCallsPanel", DefWindowProcA, instance);
  Child("BareCallsPanel", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        WS_EX_CONTROLPARENT, 8, 8, 313, 310, main_window, 101, bold, instance);
  Register("BareCallsCalendar", DefWindowProcA, instance);
  Child("BareCallsCalendar", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CLIENTEDGE, 328, 98,
        233, 113, main_window, 102, bold, instance);
  FillList(Child("LISTBOX", "", list_style, WS_EX_CLIENTEDGE, 328, 24, 57, 57, main_window, 103,
                 bold, instance),
           1600, 2001);
  ScreenReaderRuns();
  FillList(Child("LISTBOX", "", list_style, WS_EX_CLIENTEDGE, 400, 24, 41, 57, main_window, 104,
                 bold, instance),
           1, 12);
  ScreenReaderRuns();
  Child("BUTTON", "Hide", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 464, 4, 49, 25, main_window, 105,
        regular, instance);
  Child("BUTTON", "Exit", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 517, 4, 49, 25, main_window, 106,
        regular, instance);
  ShowWindow(main_window, SW_SHOWMINNOACTIVE);

  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
