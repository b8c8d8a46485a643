// The Windows-named calls that the portable code makes: the notification area, window
// visibility, cursor and keyboard state, the default window procedure and the extended
// window style. In the Win32 program they are the real API. Everywhere else (the Qt
// program, and the headless backend on any target) they are declared here with the
// documented fields and meanings, and the backend in use implements them.
#pragma once

#if defined(_WIN32) && !defined(VM_HEADLESS)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// shellapi.h needs what windows.h declares first.
#include <shellapi.h>

#else

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Handles are opaque; each backend defines what stands behind them.
struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;

struct POINT {
  LONG x;
  LONG y;
};

// The notification-area request record, 8-bit character form, first version.
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  char szTip[64];
};

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 1;
inline constexpr UINT NIF_ICON = 2;
inline constexpr UINT NIF_TIP = 4;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

inline constexpr int GWL_EXSTYLE = -20;
inline constexpr LONG WS_EX_TOOLWINDOW = 0x80;

inline constexpr UINT WM_QUERYENDSESSION = 0x11;
inline constexpr UINT WM_MOUSEMOVE = 0x200;
inline constexpr UINT WM_LBUTTONDOWN = 0x201;
inline constexpr UINT WM_LBUTTONUP = 0x202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x203;
inline constexpr UINT WM_RBUTTONDOWN = 0x204;
inline constexpr UINT WM_RBUTTONUP = 0x205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x206;
inline constexpr UINT WM_MBUTTONDOWN = 0x207;
inline constexpr UINT WM_MBUTTONUP = 0x208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x209;

inline constexpr UINT MB_OK = 0;
inline constexpr UINT MB_ICONERROR = 0x10;

// Adds, changes or removes one icon in the notification area; true when accepted.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);
// Hides, shows or restores a window; true when it was visible before.
BOOL ShowWindow(HWND window, int command);
// The cursor's position in screen coordinates; false when it cannot be read.
BOOL GetCursorPos(POINT* point);
// Negative when the key is down.
SHORT GetKeyState(int virtual_key);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
// A message number unique to `name` for this desktop session ("TaskbarCreated").
UINT RegisterWindowMessageA(const char* name);

#endif
