// A GUI program starts with no console. Where its standard handles were redirected (a
// pipe or a file: a script, Wine's terminal), the text goes there; from a Command Prompt
// it goes to that console once attached; started from Explorer, there is neither, and the
// text is shown in a message box instead.
#include <string>

#include "backend.h"
#include "winapi.h"

namespace platform {
namespace {

bool WriteAll(HANDLE h, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

HANDLE InheritedHandle(ConsoleStream stream) {
  HANDLE h = GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

}  // namespace platform

namespace ui::backend {

bool WriteToConsole(platform::ConsoleStream stream, std::string_view text) {
  using platform::ConsoleStream;
  if (HANDLE h = platform::InheritedHandle(stream)) {
    return platform::WriteAll(h, text);
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // The console's own output handle; a console takes text in its code page, and the
    // texts here are ASCII.
    HANDLE out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      const bool ok = platform::WriteAll(out, text);
      CloseHandle(out);
      FreeConsole();
      return ok;
    }
    FreeConsole();
  }
  // Only the help and version texts are worth a box; a note about an ignored argument is
  // not worth stopping the start-up for.
  if (stream == ConsoleStream::Error) {
    return false;
  }
  const std::string copy(text);
  return MessageBoxA(nullptr, copy.c_str(), "Vellomira", MB_OK | MB_ICONINFORMATION) != 0;
}

}  // namespace ui::backend
