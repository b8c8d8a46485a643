// Move-only owners of Win32 handles: one small class per release call, so that every
// handle the backend makes is released exactly once, also when a constructor throws.
#pragma once

#include <utility>

#include "winapi.h"

namespace win32 {

// Owns a handle that `Release` frees; null means "owns nothing".
template <class Handle, auto Release>
class Unique {
 public:
  Unique() = default;
  explicit Unique(Handle handle) : handle_(handle) {}
  ~Unique() { Reset(); }
  Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.handle_, nullptr));
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(Handle handle = nullptr) {
    if (handle_ != nullptr) {
      Release(handle_);
    }
    handle_ = handle;
  }
  Handle Detach() { return std::exchange(handle_, nullptr); }

 private:
  Handle handle_ = nullptr;
};

inline void ReleaseWindow(HWND window) {
  DestroyWindow(window);
}
inline void ReleaseIcon(HICON icon) {
  DestroyIcon(icon);
}
inline void ReleaseMenu(HMENU menu) {
  DestroyMenu(menu);
}
inline void DeleteMemoryDC(HDC dc) {
  DeleteDC(dc);
}
template <class Object>
void ReleaseObject(Object object) {
  DeleteObject(object);
}

using UniqueWindow = Unique<HWND, ReleaseWindow>;
using UniqueIcon = Unique<HICON, ReleaseIcon>;
using UniqueMenu = Unique<HMENU, ReleaseMenu>;
using UniqueFont = Unique<HFONT, ReleaseObject<HFONT>>;
using UniqueBitmap = Unique<HBITMAP, ReleaseObject<HBITMAP>>;
using UniqueBrush = Unique<HBRUSH, ReleaseObject<HBRUSH>>;
// A device context made with CreateCompatibleDC.
using UniqueMemoryDC = Unique<HDC, DeleteMemoryDC>;

// BeginPaint ... EndPaint of one WM_PAINT.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC DC() const { return dc_; }
  const RECT& Area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_ = nullptr;
};

// GetDC ... ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() { ReleaseDC(window_, dc_); }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC DC() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects a GDI object into a device context and puts the previous one back.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectScope() { SelectObject(dc_, previous_); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A window class registered for the life of the owner.
class WindowClass {
 public:
  WindowClass() = default;
  explicit WindowClass(const WNDCLASSEXA& description);
  ~WindowClass();
  WindowClass(WindowClass&& other) noexcept;
  WindowClass& operator=(WindowClass&& other) noexcept;
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  const char* Name() const { return name_; }

 private:
  const char* name_ = nullptr;
  HINSTANCE instance_ = nullptr;
};

}  // namespace win32
