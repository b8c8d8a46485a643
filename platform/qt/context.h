// What the Qt backend keeps for the whole run of the program, in one Context: Qt's
// application object, the live window handles, the taskbar policy's forms and grace
// (taskbar.h), the state of the event loop, the open popup menu, the registered message
// numbers, the artwork's pages, the X11 atoms and event handlers (x11.h), and the
// notification area's own state (tray.h).
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "graphics.h"
#include "winapi.h"

class QApplication;
class QMenu;
class QWidget;

namespace ui {
class TMessageWindow;
}

// Every window handle of this backend is one of these; ShowWindow and the window-long
// calls reach the window through it. Live handles are registered, so a stale one is
// refused instead of followed.
struct HWND__ {
  HWND__();
  virtual ~HWND__();
  HWND__(const HWND__&) = delete;
  HWND__& operator=(const HWND__&) = delete;

  // Carries out a ShowWindow command; true when the window was visible before.
  virtual bool ShowCommand(int command) = 0;
  virtual QWidget* Widget() { return nullptr; }
  virtual ui::TMessageWindow* MessageWindow() { return nullptr; }

  LONG ExStyle = 0;
};

// An icon handle holds the picture and makes its images when first asked for them: the
// holders' icons are handed to delete requests of icons never added, and never drawn.
struct HICON__ {
  explicit HICON__(ui::IconImage source) : source_(std::move(source)) {}
  // ARGB32, the icon's pixels.
  const QImage& Image();
  // The same picture drawn larger, where the .ico holds it (32-bit images), smallest
  // first: for hosts that show icons above 16 px.
  const std::vector<QImage>& Larger();

 private:
  ui::IconImage source_;
  QImage image_;
  bool larger_made_ = false;
  std::vector<QImage> larger_;
};

namespace qtbackend {

namespace taskbar {
class Policy;
}
namespace tray {
class NotificationArea;
}
namespace x11 {
class Filter;
}

class Context {
 public:
  // Made on first use, on the user-interface thread.
  static Context& Get();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Makes Qt's application object on first use; every entry point that needs Qt calls it.
  void EnsureApplication();

  // The live handle behind `window`, or null for an unknown or destroyed one.
  HWND__* Lookup(HWND window) const;
  void AddHandle(HWND__* handle) { handles_.insert(handle); }
  void RemoveHandle(HWND__* handle) { handles_.erase(handle); }
  // Calls `fn` for every live message window (broadcasts such as "TaskbarCreated").
  void ForEachMessageWindow(const std::function<void(ui::TMessageWindow&)>& fn) const;

  // Whether the program's windows are on the taskbar and within reach (taskbar.h).
  taskbar::Policy& Taskbar() { return *taskbar_; }

  // The notification area behind Shell_NotifyIconA.
  tray::NotificationArea& Tray() { return *tray_; }

  // A number for a registered message name, the same for the same name.
  UINT MessageNumber(const std::string& name);

  // QuitEventLoop was called: the loop is not to run, or to end.
  void RequestQuit() { quit_requested_ = true; }
  bool QuitRequested() const { return quit_requested_; }
  // The loop has run and ended: posted steps will not run any more.
  void LoopHasEnded() { loop_ended_ = true; }
  bool LoopEnded() const { return loop_ended_; }

  // The popup menu being shown, if any (modal.cpp).
  QMenu* OpenMenu() const { return open_menu_; }
  void SetOpenMenu(QMenu* menu) { open_menu_ = menu; }

  // The read-only pages of the file that holds the artwork, once an icon or a picture
  // has shown where it is (ReleaseArtworkPages); empty before.
  struct Pages {
    std::uintptr_t Begin = 0;
    std::uintptr_t End = 0;
  };
  Pages ArtworkPages() const { return artwork_pages_; }
  void SetArtworkPages(Pages pages) { artwork_pages_ = pages; }

  // The X11 atom interned for `name` before, if it was asked for (x11.cpp).
  std::optional<std::uint32_t> KnownAtom(const std::string& name) const;
  void AddAtom(const std::string& name, std::uint32_t atom) { x11_atoms_.emplace(name, atom); }
  // The handlers of X events (x11.h), installed on Qt's application object on first use.
  x11::Filter& X11Filter();

 private:
  Context();

  // Qt keeps argc and argv for the program's life: the name and the platform chosen.
  int argc_ = 1;
  std::array<char*, 4> argv_{};
  char platform_option_[10] = "-platform";
  std::string platform_;
  std::unique_ptr<QApplication> app_;
  std::unordered_set<HWND__*> handles_;
  std::map<std::string, UINT> message_numbers_;
  bool quit_requested_ = false;
  bool loop_ended_ = false;
  QMenu* open_menu_ = nullptr;
  Pages artwork_pages_;
  std::map<std::string, std::uint32_t> x11_atoms_;
  std::unique_ptr<x11::Filter> x11_filter_;
  std::unique_ptr<taskbar::Policy> taskbar_;
  std::unique_ptr<tray::NotificationArea> tray_;
};

// Shorthands for the calls every part makes.
inline void EnsureApplication() {
  Context::Get().EnsureApplication();
}
inline HWND__* Lookup(HWND window) {
  return Context::Get().Lookup(window);
}

// Runs `fn` from the event loop, after the current event.
void Post(std::function<void()> fn);
// Whether the event loop has run and ended: posted steps will not run any more.
inline bool EventLoopEnded() {
  return Context::Get().LoopEnded();
}

}  // namespace qtbackend
