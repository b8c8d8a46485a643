// The display scale of a window: the layout is in 96-dpi units, and the Win32 backend
// turns them into the pixels of the monitor a window is on. At 96 dpi every figure is
// the layout's own.
#pragma once

#include "graphics.h"
#include "winapi.h"

namespace win32 {

class Scale {
 public:
  static constexpr int kLayoutDpi = 96;

  constexpr Scale() = default;
  explicit constexpr Scale(int dpi) : dpi_(dpi > 0 ? dpi : kLayoutDpi) {}

  // The scale of the monitor `window` is on (of its top-level window, for a child); the
  // system's where the system has no per-monitor scale.
  static Scale Of(HWND window);
  // The scale new top-level windows start with.
  static Scale OfSystem();

  constexpr int Dpi() const { return dpi_; }
  constexpr bool IsLayout() const { return dpi_ == kLayoutDpi; }

  // A length of the layout in pixels, rounded to nearest (half away from zero).
  constexpr int Px(int length) const {
    const long long scaled = static_cast<long long>(length) * dpi_;
    const long long half = kLayoutDpi / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kLayoutDpi
                                        : -((-scaled + half) / kLayoutDpi));
  }
  // A rectangle of the layout in pixels: its edges are scaled, so that controls that touch
  // or line up in the layout still do.
  constexpr RECT Rect(const ui::TRect& r) const {
    return {Px(r.Left), Px(r.Top), Px(r.Left + r.Width), Px(r.Top + r.Height)};
  }

  friend constexpr bool operator==(Scale, Scale) = default;

 private:
  int dpi_ = kLayoutDpi;
};

// The outer size of a top-level window of `style` whose client area is `client` pixels,
// with the frame metrics of `scale`.
SIZE OuterSizeFor(SIZE client, DWORD style, DWORD ex_style, Scale scale);

}  // namespace win32
