#include "context.h"

#include <QApplication>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "accessible.h"
#include "platform_choice.h"

#include "taskbar.h"
#include "tray.h"
#include "x11.h"

namespace qtbackend {

Context& Context::Get() {
  static Context context;
  return context;
}

Context::Context()
    : taskbar_(std::make_unique<taskbar::Policy>()),
      tray_(std::make_unique<tray::NotificationArea>()) {
  argv_[0] = program_invocation_short_name;
}

Context::~Context() {
  // Everything that lives on Qt's application object goes before it does.
  tray_.reset();
  x11_filter_.reset();
  taskbar_.reset();
  // This object dies among the exit handlers, after the globals that Qt made while the
  // application object was built: destroying it now would use them. The process is
  // ending; the system takes the rest.
  static_cast<void>(app_.release());
}

void Context::EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  const PlatformChoice platform = ChoosePlatform();
  if (!platform.Message.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, platform.Message.c_str());
  }
  if (!platform.CanRun) {
    std::exit(1);
  }
  platform_ = platform.Name;
  if (!platform_.empty()) {
    argv_[argc_++] = platform_option_;
    argv_[argc_++] = platform_.data();
  }
  app_ = std::make_unique<QApplication>(argc_, argv_.data());
  // Qt spreads the drawing of a mirrored picture over its pool of threads, one per core,
  // and each thread's stack and allocation arena stay resident after it has ended: for
  // a window of 570 x 364 one helper thread is plenty.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  // The program ends through its main form only; a hidden window is not an end.
  QApplication::setQuitOnLastWindowClosed(false);
  // The installed desktop entry's id, so that the desktop matches windows to the entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vellomira.Vellomira"));
  accessible::Install();
  tray_->Start();
}

HWND__* Context::Lookup(HWND window) const {
  return window != nullptr && handles_.contains(window) ? window : nullptr;
}

void Context::ForEachMessageWindow(const std::function<void(ui::TMessageWindow&)>& fn) const {
  // A handler may make or destroy windows: walk a copy and look each one up again.
  const std::vector<HWND__*> handles(handles_.begin(), handles_.end());
  for (HWND__* handle : handles) {
    if (Lookup(handle) != nullptr && handle->MessageWindow() != nullptr) {
      fn(*handle->MessageWindow());
    }
  }
}

UINT Context::MessageNumber(const std::string& name) {
  // Numbers from the range the desktop keeps for registered messages.
  const auto [it, added] =
      message_numbers_.try_emplace(name, static_cast<UINT>(0xC000 + message_numbers_.size()));
  return it->second;
}

std::optional<std::uint32_t> Context::KnownAtom(const std::string& name) const {
  const auto found = x11_atoms_.find(name);
  return found != x11_atoms_.end() ? std::optional(found->second) : std::nullopt;
}

x11::Filter& Context::X11Filter() {
  if (!x11_filter_) {
    x11_filter_ = std::make_unique<x11::Filter>();
    QCoreApplication::instance()->installNativeEventFilter(x11_filter_.get());
  }
  return *x11_filter_;
}

void Post(std::function<void()> fn) {
  EnsureApplication();
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

}  // namespace qtbackend

HWND__::HWND__() {
  qtbackend::Context::Get().AddHandle(this);
}
HWND__::~HWND__() {
  qtbackend::Context::Get().RemoveHandle(this);
}
