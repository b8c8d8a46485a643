// What the Qt backend keeps for the whole run of the program, in one Context: Qt's
// application object, the live window handles, the forms whose taskbar entries follow
// the notification area, the state of the event loop and of the user's input, the
// registered message numbers, and the notification area's own state (tray.h).
#pragma once

#include <QImage>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

class FormPeer;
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

  // The forms, whose taskbar entries follow the owner's style and the notification area.
  std::vector<FormPeer*>& Forms() { return forms_; }

  // The notification area behind Shell_NotifyIconA.
  tray::NotificationArea& Tray() { return *tray_; }

  // A number for a registered message name, the same for the same name.
  UINT MessageNumber(const std::string& name);

  // The nesting depth of the user's own input being handled (UserInputScope).
  int UserInput = 0;
  // QuitEventLoop was called; the loop has run and ended.
  bool QuitRequested = false;
  bool LoopEnded = false;
  // The popup menu being shown, if any (modal.cpp).
  QMenu* OpenMenu = nullptr;
  // Armed while there is no notification area: when it stays away, the hidden main
  // window comes back within reach.
  QTimer TrayGrace;

  // The read-only pages of the file that holds the artwork, once an icon or a picture
  // has shown where it is (ReleaseArtworkPages).
  std::uintptr_t ArtworkBegin = 0;
  std::uintptr_t ArtworkEnd = 0;

  // The X11 atoms asked for so far, and the handlers of X events (x11.h).
  std::map<std::string, std::uint32_t> X11Atoms;
  std::unique_ptr<x11::Filter> X11Filter;

 private:
  Context();

  // Qt keeps argc and argv for the program's life: the name and the platform chosen.
  int argc_ = 1;
  std::array<char*, 4> argv_{};
  char platform_option_[10] = "-platform";
  std::string platform_;
  std::unique_ptr<QApplication> app_;
  std::unordered_set<HWND__*> handles_;
  std::vector<FormPeer*> forms_;
  std::map<std::string, UINT> message_numbers_;
  std::unique_ptr<tray::NotificationArea> tray_;
};

// Shorthands for the calls every part makes.
inline void EnsureApplication() {
  Context::Get().EnsureApplication();
}
inline HWND__* Lookup(HWND window) {
  return Context::Get().Lookup(window);
}

// Whether the desktop offers a notification area now (an XEmbed tray or a
// StatusNotifierItem host). Without one, the program keeps its window reachable: the
// main window is shown at start-up and has a taskbar entry, and hiding minimises it.
bool NotificationAreaPresent();
// The notification area appeared or went: windows update their taskbar entries.
void NotificationAreaChanged();

// The notification area stayed away while the main window was hidden in it: the window
// goes where the taskbar leads back to it.
void BringMainFormWithinReach();

// Whether the windows of the program are to stay off the taskbar and pager: the owner
// window carries the tool-window style and a notification area is there to reach them.
bool KeepOffTaskbar();
// The owner window's style changed, or the notification area did.
void UpdateTaskbarEntries();

// Set while the backend runs the handler of the user's own input (a click, a key, a
// close request), so that a hide it asks for can be told from one of a timer.
class UserInputScope {
 public:
  UserInputScope() { ++Context::Get().UserInput; }
  ~UserInputScope() { --Context::Get().UserInput; }
  UserInputScope(const UserInputScope&) = delete;
  UserInputScope& operator=(const UserInputScope&) = delete;
  static bool Active() { return Context::Get().UserInput > 0; }
};

// Runs `fn` from the event loop, after the current event.
void Post(std::function<void()> fn);
// Whether the event loop has run and ended: posted steps will not run any more.
inline bool EventLoopEnded() {
  return Context::Get().LoopEnded;
}

}  // namespace qtbackend
