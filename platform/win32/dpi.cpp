/*
 * Finds the dpi of a window or of the system, and the outer size that fits a given client area.
 * Each public function looks its newer user32 call up once, keeps the pointer in a static, and
 * takes an older route when it is null.
 */
#include "dpi.h"

#include "handles.h"

namespace win32 {

namespace {

// Windows 10 1607 and later; looked up so that older systems still start.
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForSystemCall = UINT(WINAPI*)();
using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <class Call>
Call User32Call(const char* name) {
  FARPROC found = GetProcAddress(GetModuleHandleA("user32.dll"), name);
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
}

int ScreenDpi() {
  WindowDC screen(nullptr);
  return GetDeviceCaps(screen.DC(), LOGPIXELSX);
}

}  // namespace

Scale Scale::Of(HWND window) {
  static const auto get_dpi_for_window = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    // Zero is the answer for an invalid window; the system's scale then stands in.
    if (const UINT dpi = get_dpi_for_window(window); dpi != 0) {
      return Scale(static_cast<int>(dpi));
    }
  }
  return OfSystem();
}

Scale Scale::OfSystem() {
  static const auto get_dpi_for_system = User32Call<GetDpiForSystemCall>("GetDpiForSystem");
  if (get_dpi_for_system != nullptr) {
    return Scale(static_cast<int>(get_dpi_for_system()));
  }
  return Scale(ScreenDpi());
}

SIZE OuterSizeFor(SIZE client, DWORD style, DWORD ex_style, Scale scale) {
  static const auto adjust_for_dpi = User32Call<AdjustForDpiCall>("AdjustWindowRectExForDpi");
  // The frame pushes left and top below zero: 300 by 200 with borders of 8 and a top of 31 becomes
  // -8, -31, 308, 208, hence 316 by 239.
  RECT r{0, 0, client.cx, client.cy};
  if (adjust_for_dpi != nullptr) {
    adjust_for_dpi(&r, style, FALSE, ex_style, static_cast<UINT>(scale.Dpi()));
  } else {
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
  }
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace win32
