// The Windows-named calls of the portable code on Qt: window visibility and the extended
// style, cursor and keyboard state, the default window procedure, registered messages.
// (Shell_NotifyIconA is the notification area's: tray.cpp.)
#include <QCursor>
#include <QGuiApplication>

#include "context.h"
#include "taskbar.h"

BOOL ShowWindow(HWND window, int command) {
  qtbackend::EnsureApplication();
  HWND__* handle = qtbackend::Lookup(window);
  // An unknown window and a command that ShowCommand turns down both come back as 0.
  return handle != nullptr && handle->ShowCommand(command) ? 1 : 0;
}

// Only GWL_EXSTYLE is answered; another index or an unknown window reads as 0, the same as a style
// with no bits set.
LONG GetWindowLongA(HWND window, int index) {
  HWND__* handle = qtbackend::Lookup(window);
  return handle != nullptr && index == GWL_EXSTYLE ? handle->ExStyle : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  HWND__* handle = qtbackend::Lookup(window);
  if (handle == nullptr || index != GWL_EXSTYLE) {
    return 0;
  }
  const LONG old = handle->ExStyle;
  handle->ExStyle = value;
  // UpdateEntries is not told what changed, so the new style has to be stored before it runs.
  qtbackend::Context::Get().Taskbar().UpdateEntries();
  return old;
}

// On failure the caller's point is left as it was.
BOOL GetCursorPos(POINT* point) {
  if (point == nullptr || QCoreApplication::instance() == nullptr) {
    return 0;
  }
  const QPoint at = QCursor::pos();
  point->x = at.x();
  point->y = at.y();
  return 1;
}

SHORT GetKeyState(int virtual_key) {
  if (QCoreApplication::instance() == nullptr) {
    return 0;
  }
  // Asks for the modifiers held at this moment, not those of the last event Qt handled.
  const Qt::KeyboardModifiers down = QGuiApplication::queryKeyboardModifiers();
  Qt::KeyboardModifier wanted = Qt::NoModifier;
  switch (virtual_key) {
    case VK_SHIFT:
      wanted = Qt::ShiftModifier;
      break;
    case VK_CONTROL:
      wanted = Qt::ControlModifier;
      break;
    case VK_MENU:
      wanted = Qt::AltModifier;
      break;
    default:
      return 0;
  }
  // -0x8000 sets the top bit alone: a held key passes both a test for < 0 and one for & 0x8000,
  // and the low toggle bit stays 0.
  return (down & wanted) != 0 ? static_cast<SHORT>(-0x8000) : 0;
}

LRESULT DefWindowProcA(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  return 0;
}

UINT RegisterWindowMessageA(const char* name) {
  return name != nullptr ? qtbackend::Context::Get().MessageNumber(name) : 0;
}
