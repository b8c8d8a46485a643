// The Linux program writes to its inherited stdout and stderr.
#include "console.h"

#include <cstdio>

namespace platform {

bool WriteToConsole(ConsoleStream stream, std::string_view text) {
  std::FILE* f = stream == ConsoleStream::Output ? stdout : stderr;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fflush(f) == 0 && written;
}

}  // namespace platform
