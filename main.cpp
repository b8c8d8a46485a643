// Vellomira: the phase of the moon in the notification area.
//
// The program takes no arguments. --help and --version are answered before anything
// touches the display, so they work on a server, in a script and with no desktop; any
// other argument is named on stderr and left alone.
#include <string>
#include <string_view>

#include "Vellomira.h"
#include "backend.h"
#include "version.h"

namespace {

constexpr std::string_view kVersionText =
    "Vellomira " VM_VERSION
    "\n"
    "Shows today's phase of the moon, and any date's from 1600 to 3600.\n"
    "Its icon is in the notification area (the system tray); its menu opens the window.\n";

constexpr std::string_view kHelpUsage =
    "\n"
    "Usage: vellomira [--help | --version]\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "Without arguments it runs until Exit is chosen from the icon's menu.\n";

// What the command line asks for: the first of --help and --version wins; the rest
// are noted and ignored. "--" ends the options: what follows is no option, even when it
// looks like one.
enum class Request { Run, Help, Version };

Request ReadArguments(int argc, char** argv) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg == "--help") {
      return Request::Help;
    }
    if (options && arg == "--version") {
      return Request::Version;
    }
    ui::backend::WriteToConsole(
        platform::ConsoleStream::Error,
        "vellomira: ignoring \"" + std::string(arg) + "\": the program takes no arguments\n");
  }
  return Request::Run;
}

}  // namespace

int main(int argc, char** argv) {
  switch (ReadArguments(argc, argv)) {
    case Request::Help:
      return ui::backend::WriteToConsole(platform::ConsoleStream::Output,
                                         std::string(kVersionText) + std::string(kHelpUsage))
                 ? 0
                 : 1;
    case Request::Version:
      return ui::backend::WriteToConsole(platform::ConsoleStream::Output, kVersionText) ? 0 : 1;
    case Request::Run:
      break;
  }
  return window::RunVellomira();
}
