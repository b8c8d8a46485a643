// The one window procedure of each of our window classes. The object that a window stands
// for is passed through CreateWindowExA and kept in the window's user data, so that every
// later message reaches that object's HandleMessage, where the state lives.
#pragma once

#include <exception>

#include "events.h"
#include "winapi.h"

namespace win32 {

template <class T>
LRESULT CALLBACK WindowProcOf(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
  T* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<T*>(reinterpret_cast<const CREATESTRUCTA*>(lparam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  }
  if (self == nullptr) {
    return DefWindowProcA(window, msg, wparam, lparam);
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  }
  // No exception may unwind through the system's frames that called us.
  try {
    return self->HandleMessage(window, msg, wparam, lparam);
  } catch (...) {
    ui::ReportException(std::current_exception());
    return DefWindowProcA(window, msg, wparam, lparam);
  }
}

}  // namespace win32
