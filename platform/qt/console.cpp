// The Linux program writes to its inherited stdout and stderr.
#include <cstdio>

#include "backend.h"

namespace ui::backend {

bool WriteToConsole(platform::ConsoleStream stream, std::string_view text) {
  std::FILE* f = stream == platform::ConsoleStream::Output ? stdout : stderr;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fflush(f) == 0 && written;
}

}  // namespace ui::backend
