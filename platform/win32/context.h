// What the Win32 backend keeps for the whole run of the program: its window classes, the
// fonts it has made, and a hidden window that receives the timers' ticks and owns the
// popup menus.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dpi.h"
#include "graphics.h"
#include "handles.h"
#include "winapi.h"

namespace win32 {

class TimerPeer;

inline constexpr COLORREF ColorRef(ui::TColor color) {
  return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}
COLORREF TextColor(const ui::TFont& font);

class Context {
 public:
  // Made on first use, on the user-interface thread.
  static Context& Get();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  HINSTANCE Instance() const { return instance_; }

  // Registers the class on first use; the class name.
  const char* Register(const char* name, WNDPROC procedure, UINT style = 0,
                       HBRUSH background = nullptr);

  // One font per distinct name, height, weight and display scale, alive until the
  // program ends; the height is the layout's, scaled.
  HFONT Font(const ui::TFont& font, Scale scale);

  // A new id for a child window; ids start above IDOK and IDCANCEL, which dialog
  // navigation sends for Enter and Escape.
  int NextControlId() { return next_control_id_++; }

  // The hidden top-level window of the backend: timers tick here, menus are owned by it.
  HWND Window() const { return window_.Get(); }

  // Timers tick by the address of their peer; a tick for a peer no longer alive (one
  // already taken from the queue when it stopped) is dropped.
  void AddTimer(TimerPeer* timer);
  void RemoveTimer(TimerPeer* timer);

  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  Context();
  void OnTimer(UINT_PTR id);

  HINSTANCE instance_;
  std::vector<WindowClass> classes_;
  struct ScaledFont {
    ui::TFont Font;
    Scale At;
    UniqueFont Handle;
  };
  std::vector<ScaledFont> fonts_;
  std::vector<TimerPeer*> timers_;
  int next_control_id_ = 100;
  UniqueWindow window_;
};

}  // namespace win32
