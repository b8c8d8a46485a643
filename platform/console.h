// Text for the person who started the program from a command line. The program is a
// desktop program: on Linux stdout and stderr are the terminal's; a Windows GUI program
// has none of its own, so the Win32 backend writes to the console it was started from,
// or shows the text in a message box when there is none.
#pragma once

namespace platform {

// Which of the two: each backend's ui::backend::WriteToConsole (backend.h) writes there.
enum class ConsoleStream { Output, Error };

}  // namespace platform
