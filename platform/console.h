// Text for the person who started the program from a command line. The program is a
// desktop program: on Linux stdout and stderr are the terminal's; a Windows GUI program
// has none of its own, so the Win32 backend writes to the console it was started from,
// or shows the text in a message box when there is none.
#pragma once

#include <string_view>

namespace platform {

enum class ConsoleStream { Output, Error };

// Writes `text` whole; returns false when it could not be written (a closed or full
// stdout), so that --help can fail as a command-line tool would.
bool WriteToConsole(ConsoleStream stream, std::string_view text);

}  // namespace platform
