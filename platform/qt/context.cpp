#include "context.h"

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <unordered_set>
#include <vector>

#include "forms.h"
#include "tray.h"

namespace qtbackend {

namespace {

std::unordered_set<HWND__*>& Handles() {
  static std::unordered_set<HWND__*> handles;
  return handles;
}

int g_user_input = 0;

}  // namespace

void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  // Qt keeps argc and argv for the program's life.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(argc, argv);
  // The program ends through its main form only; a hidden window is not an end.
  QApplication::setQuitOnLastWindowClosed(false);
  // The installed desktop entry's id, so that the desktop matches windows to the entry.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vellomira.Vellomira"));
  tray::Start();
}

HWND__* Lookup(HWND window) {
  return window != nullptr && Handles().contains(window) ? window : nullptr;
}

void ForEachMessageWindow(const std::function<void(ui::TMessageWindow&)>& fn) {
  // A handler may make or destroy windows: walk a copy and look each one up again.
  const std::vector<HWND__*> handles(Handles().begin(), Handles().end());
  for (HWND__* handle : handles) {
    if (Lookup(handle) != nullptr && handle->MessageWindow() != nullptr) {
      fn(*handle->MessageWindow());
    }
  }
}

bool NotificationAreaPresent() {
  return tray::Present();
}

UserInputScope::UserInputScope() {
  ++g_user_input;
}
UserInputScope::~UserInputScope() {
  --g_user_input;
}
bool UserInputScope::Active() {
  return g_user_input > 0;
}

void Post(std::function<void()> fn) {
  EnsureApplication();
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

}  // namespace qtbackend

HWND__::HWND__() {
  qtbackend::Handles().insert(this);
}
HWND__::~HWND__() {
  qtbackend::Handles().erase(this);
}
