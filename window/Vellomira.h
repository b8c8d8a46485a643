// The program: the start-up sequence, the event loop and the end.
#pragma once

namespace window {

// Initialises the application, keeps its owner window off the taskbar, sets the title,
// creates the main window from its layout and shows it minimised, runs the event loop
// until the main window is closed, then destroys everything. Returns the exit code.
int RunVellomira();

}  // namespace window
