// Which of Qt's platform plugins the program starts on. Qt ends the process with an abort
// when the plugin it is asked for is missing or cannot reach its display, so we look first:
// native Wayland where a compositor is there and the plugin is installed, X11 otherwise
// (on a Wayland desktop, its X server), and a clear message when neither can run.
#pragma once

#include <string>

namespace qtbackend {

struct PlatformChoice {
  // The plugin's name for "-platform", with the options the user gave it in
  // QT_QPA_PLATFORM ("xcb:option"); empty when nothing can run, or when the user named
  // a plugin of another kind (QT_QPA_PLATFORM=offscreen) that Qt is to load as asked.
  std::string Name;
  // What the user is told on stderr: a fallback taken, or why nothing can run.
  std::string Message;
  bool CanRun = true;
};

// Decides from the environment, the installed plugins and the displays that answer.
PlatformChoice ChoosePlatform();

}  // namespace qtbackend
