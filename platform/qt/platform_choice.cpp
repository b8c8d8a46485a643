#include "platform_choice.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "file_descriptor.h"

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
  const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return fd.Valid() &&
         ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

// What the X server at DISPLAY said to a connection.
enum class X11State { Answers, NoServer, NoScreen, Silent };

constexpr int kX11DeadlineSeconds = 5;

X11State ConnectX11() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  // Qt's plugin aborts on a screen number the server does not have.
  const int error = xcb_connection_has_error(c);
  X11State state = X11State::NoServer;
  if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
    state = X11State::NoScreen;
  } else if (error == 0) {
    state = screen >= 0 && screen < xcb_setup_roots_length(xcb_get_setup(c)) ? X11State::Answers
                                                                             : X11State::NoScreen;
  }
  xcb_disconnect(c);
  return state;
}

// Where DISPLAY's server listens on this machine (":N" or "unix:N", a screen after a dot)
// and that screen's number; empty for a display over the network, which is left to xcb
// alone, and for a screen part that is no number, which xcb judges.
struct LocalDisplay {
  std::string Socket;
  int Screen = 0;
};

LocalDisplay LocalX11Display() {
  const std::string display = Env("DISPLAY");
  std::string rest;
  if (display.starts_with(":")) {
    rest = display.substr(1);
  } else if (display.starts_with("unix:")) {
    rest = display.substr(5);
  } else {
    return {};
  }
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           text.find_first_not_of("0123456789") == std::string::npos;
  };
  const std::size_t dot = rest.find('.');
  const std::string number = rest.substr(0, dot);
  const std::string screen = dot == std::string::npos ? "0" : rest.substr(dot + 1);
  if (!digits(number) || !digits(screen)) {
    return {};
  }
  return {"/tmp/.X11-unix/X" + number, std::stoi(screen)};
}

// What the server said to a connection setup of our own (protocol 11.0, no
// authorisation): nothing listens; no answer within the deadline; a refusal (it wants the
// authorisation that xcb reads from XAUTHORITY, or it hung up); or it let us in, telling
// how many screens it has.
struct X11Greeting {
  enum class Kind { NotListening, Silent, Refused, Accepted } Is = Kind::NotListening;
  int Screens = 0;
};

// A server that accepts and never answers would hold xcb_connect, and Qt's after it, for
// ever: this asks first, with a deadline, and any server answers it at once, if only to
// refuse. Tried at the abstract address first, as xcb does, then at the file. A server
// that lets us in as we are (no authorisation, or one that admits local users) has said
// all that xcb's own connection would have told.
X11Greeting Greet(const std::string& path) {
  using Kind = X11Greeting::Kind;
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
      return {};
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto size = static_cast<socklen_t>(
        abstract ? offsetof(sockaddr_un, sun_path) + offset + path.size() : sizeof address);
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) {
      return {};
    }
    const int fd = socket.Get();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
      continue;
    }
    constexpr unsigned char kSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The answer's status byte (0 failed, 1 success, 2 authenticate) and, on success, the
    // number of screens at byte 28.
    constexpr std::size_t kScreensAt = 28;
    unsigned char answer[kScreensAt + 1] = {};
    std::size_t got = 0;
    const bool sent =
        ::send(fd, kSetup, sizeof kSetup, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kSetup);
    bool timed_out = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kX11DeadlineSeconds);
    while (sent && got < sizeof answer) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd readable{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
        timed_out = true;
        break;
      }
      const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
      if (n <= 0) {
        break;  // it hung up
      }
      got += static_cast<std::size_t>(n);
      if (answer[0] != 1) {
        break;  // a refusal needs no more
      }
    }
    if (got == sizeof answer && answer[0] == 1) {
      return {Kind::Accepted, answer[kScreensAt]};
    }
    return {!sent || (timed_out && got == 0) ? Kind::Silent : Kind::Refused};
  }
  return {};  // nothing listens: xcb says so at once
}

X11State X11Probe() {
  const LocalDisplay local = LocalX11Display();
  if (!local.Socket.empty()) {
    const X11Greeting greeting = Greet(local.Socket);
    if (greeting.Is == X11Greeting::Kind::Silent) {
      return X11State::Silent;
    }
    if (greeting.Is == X11Greeting::Kind::Accepted) {
      return local.Screen < greeting.Screens ? X11State::Answers : X11State::NoScreen;
    }
  }
  return ConnectX11();
}

// DISPLAY's answer, asked once: Why() tells what it was.
X11State X11Answer() {
  static const X11State state = Env("DISPLAY").empty() ? X11State::NoServer : X11Probe();
  return state;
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
  return &platform == &kWayland ? WaylandAnswers() : X11Answer() == X11State::Answers;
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
  if (Env("DISPLAY").empty()) {
    return "DISPLAY is not set";
  }
  switch (X11Answer()) {
    case X11State::NoScreen:
      return "DISPLAY " + Env("DISPLAY") + " names a screen that the X server does not have";
    case X11State::Silent:
      return "the X server at DISPLAY did not answer within " +
             std::to_string(kX11DeadlineSeconds) + " s";
    case X11State::Answers:
    case X11State::NoServer:
      break;
  }
  return "no X server answers at DISPLAY";
}

// A QT_QPA_PLATFORM entry's plugin name: "xcb:option=value" asks for xcb.
QString PluginOf(const QString& entry) {
  return entry.section(':', 0, 0);
}

}  // namespace

PlatformChoice ChoosePlatform() {
  // The order to try: the user's own (QT_QPA_PLATFORM, a ';' list), else Wayland first
  // where a Wayland session is announced.
  // An entry's options go to Qt with the plugin's name.
  std::vector<const Platform*> order;
  std::map<const Platform*, std::string> entries;
  const QStringList asked =
      QString::fromLocal8Bit(Env("QT_QPA_PLATFORM")).split(';', Qt::SkipEmptyParts);
  for (const QString& entry : asked) {
    const QString name = PluginOf(entry);
    const Platform* platform = nullptr;
    if (name == QLatin1String(kWayland.Name) || name.startsWith(QLatin1String("wayland-"))) {
      platform = &kWayland;
    } else if (name == QLatin1String(kX11.Name)) {
      platform = &kX11;
    } else {
      return {};  // a plugin of another kind: Qt loads it as the user asked
    }
    order.push_back(platform);
    if (const qsizetype colon = entry.indexOf(':'); colon >= 0) {
      entries.try_emplace(platform, platform->Name + entry.mid(colon).toStdString());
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
      const auto entry = entries.find(platform);
      choice.Name = entry != entries.end() ? entry->second : platform->Name;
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
