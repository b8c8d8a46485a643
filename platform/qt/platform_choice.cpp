#include "platform_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qtbackend {

namespace {

struct Platform {
  const char* Name;     // the plugin's key
  const char* File;     // its file under platforms/
  const char* Display;  // what it needs, for the messages
  const char* Package;  // where Debian ships it
};

constexpr Platform kWayland{"wayland", "libqwayland-generic.so", "Wayland", "qt6-wayland"};
constexpr Platform kX11{"xcb", "libqxcb.so", "X11", "libqt6gui6"};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Where Qt looks for platform plugins: its own folder and the ones the user adds.
bool PluginInstalled(const Platform& platform) {
  QStringList folders;
  for (const QString& path :
       QString::fromLocal8Bit(Env("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts)) {
    folders << path + "/platforms";
  }
  if (const std::string extra = Env("QT_QPA_PLATFORM_PLUGIN_PATH"); !extra.empty()) {
    folders << QString::fromLocal8Bit(extra);
  }
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  for (const QString& folder : folders) {
    if (QDir(folder).exists(QString::fromLatin1(platform.File))) {
      return true;
    }
  }
  return false;
}

// The compositor's socket accepts a connection (a stale socket file does not count).
bool WaylandAnswers() {
  const std::string display = Env("WAYLAND_DISPLAY");
  if (display.empty()) {
    return false;
  }
  const std::string path =
      display.front() == '/' ? display : Env("XDG_RUNTIME_DIR") + "/" + display;
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path) || path.front() != '/') {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

bool X11Answers() {
  if (Env("DISPLAY").empty()) {
    return false;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return ok;
}

// XDG_CURRENT_DESKTOP is a ':' list ("ubuntu:GNOME", "KDE").
bool ListsEveryWaylandClient() {
  const QStringList desktops =
      QString::fromLocal8Bit(Env("XDG_CURRENT_DESKTOP")).split(':', Qt::SkipEmptyParts);
  return std::any_of(desktops.begin(), desktops.end(), [](const QString& name) {
    return name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0;
  });
}

bool Answers(const Platform& platform) {
  return &platform == &kWayland ? WaylandAnswers() : X11Answers();
}

std::string Why(const Platform& platform) {
  if (!PluginInstalled(platform)) {
    return std::string("the Qt ") + platform.Display + " platform plugin is not installed (" +
           platform.Package + ")";
  }
  if (&platform == &kWayland) {
    return Env("WAYLAND_DISPLAY").empty() ? "WAYLAND_DISPLAY is not set"
                                          : "no Wayland compositor answers at WAYLAND_DISPLAY";
  }
  return Env("DISPLAY").empty() ? "DISPLAY is not set" : "no X server answers at DISPLAY";
}

}  // namespace

PlatformChoice ChoosePlatform() {
  // The order to try: the user's own (QT_QPA_PLATFORM, a ';' list), else Wayland first
  // where a Wayland session is announced.
  std::vector<const Platform*> order;
  const QStringList asked =
      QString::fromLocal8Bit(Env("QT_QPA_PLATFORM")).split(';', Qt::SkipEmptyParts);
  for (const QString& name : asked) {
    if (name == QLatin1String(kWayland.Name) || name.startsWith(QLatin1String("wayland-"))) {
      order.push_back(&kWayland);
    } else if (name == QLatin1String(kX11.Name)) {
      order.push_back(&kX11);
    } else {
      return {};  // a plugin of another kind: Qt loads it as the user asked
    }
  }
  // GNOME and Plasma keep a Wayland client on the dock, the overview and the taskbar,
  // with no portable way out; through XWayland the window manager honours the skip
  // hints and draws the title bar itself.
  if (asked.empty() && !Env("DISPLAY").empty() && !Env("WAYLAND_DISPLAY").empty() &&
      ListsEveryWaylandClient()) {
    order.push_back(&kX11);
  }
  // Then the other one, so that a missing plugin or display is a fallback, not the end.
  if (!Env("WAYLAND_DISPLAY").empty() || !order.empty()) {
    if (std::find(order.begin(), order.end(), &kWayland) == order.end()) {
      order.push_back(&kWayland);
    }
  }
  if (std::find(order.begin(), order.end(), &kX11) == order.end()) {
    order.push_back(&kX11);
  }
  std::string skipped;
  for (const Platform* platform : order) {
    if (PluginInstalled(*platform) && Answers(*platform)) {
      PlatformChoice choice;
      choice.Name = platform->Name;
      if (!skipped.empty()) {
        choice.Message = skipped + "; using " + platform->Display + ".";
      }
      return choice;
    }
    // Said only where the user could have meant it: an X11 desktop needs no Wayland word.
    if (platform != &kWayland || !Env("WAYLAND_DISPLAY").empty() || !asked.empty()) {
      skipped += (skipped.empty() ? "" : "; ") + Why(*platform);
    }
  }
  PlatformChoice none;
  none.CanRun = false;
  if (order.size() == 1) {
    order.insert(order.begin(), &kWayland);
  }
  none.Message = "cannot open a window: ";
  for (std::size_t i = 0; i < order.size(); ++i) {
    none.Message += (i == 0 ? "" : "; ") + Why(*order[i]);
  }
  none.Message += ".";
  return none;
}

}  // namespace qtbackend
