// What the Qt backend shares between its parts: the application object of Qt, the
// handles behind HWND and HICON, the state of the notification area and the X11
// connection where there is one.
#pragma once

#include <QImage>
#include <functional>

#include "winapi.h"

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

struct HICON__ {
  QImage Image;  // ARGB32, the icon's pixels
};

namespace qtbackend {

// Makes Qt's application object on first use; every entry point that needs Qt calls it.
void EnsureApplication();

// The live handle behind `window`, or null for an unknown or destroyed one.
HWND__* Lookup(HWND window);

// Calls `fn` for every live message window (broadcasts such as "TaskbarCreated").
void ForEachMessageWindow(const std::function<void(ui::TMessageWindow&)>& fn);

// Whether the desktop offers a notification area now (an XEmbed tray or a
// StatusNotifierItem host). Without one, the program keeps its window reachable: the
// main window is shown at start-up and has a taskbar entry, and hiding minimises it.
bool NotificationAreaPresent();
// The notification area appeared or went: windows update their taskbar entries.
void NotificationAreaChanged();

// Whether the windows of the program are to stay off the taskbar and pager: the owner
// window carries the tool-window style and a notification area is there to reach them.
bool KeepOffTaskbar();
// The owner window's style changed, or the notification area did.
void UpdateTaskbarEntries();

// Set while the backend runs the handler of the user's own input (a click, a key, a
// close request), so that a hide it asks for can be told from one of a timer.
class UserInputScope {
 public:
  UserInputScope();
  ~UserInputScope();
  UserInputScope(const UserInputScope&) = delete;
  UserInputScope& operator=(const UserInputScope&) = delete;
  static bool Active();
};

// Runs `fn` from the event loop, after the current event.
void Post(std::function<void()> fn);
// Whether the event loop has run and ended: posted steps will not run any more.
bool EventLoopEnded();

}  // namespace qtbackend
