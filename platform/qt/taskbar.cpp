#include "taskbar.h"

#include <QWidget>
#include <algorithm>

#include "context.h"
#include "forms.h"
#include "peers.h"
#include "tray.h"
#include "wayland.h"
#include "x11.h"

namespace qtbackend::taskbar {

namespace {

// A tray that restarts is back within moments; one that stays away leaves a hidden
// program unreachable.
constexpr int kTrayGraceMs = 3000;

}  // namespace

bool NotificationAreaPresent() {
  return Context::Get().Tray().Present();
}

bool KeepOffTaskbar() {
  HWND__* owner = Lookup(ui::Application().Handle());
  const bool tool_window = owner != nullptr && (owner->ExStyle & WS_EX_TOOLWINDOW) != 0;
  return tool_window && NotificationAreaPresent();
}

void ApplyEntry(QWidget& window) {
  const bool skip = KeepOffTaskbar();
  x11::SetSkipTaskbar(window, skip);
  wayland::SetSkipTaskbar(window, skip);  // a Wayland client on a Plasma shell
}

Means HideMeans(bool tray, bool closed, bool users_hide) {
  // Without a notification area nothing would lead back to a hidden window.
  if (closed || tray) {
    return Means::Withdraw;
  }
  return users_hide ? Means::Minimise : Means::Nothing;
}

Means MinimisedShowMeans(bool tray) {
  return tray ? Means::Minimise : Means::ShowWithoutFocus;
}

Policy::Policy() {
  grace_.setSingleShot(true);
  QObject::connect(&grace_, &QTimer::timeout, [this] { BringMainFormWithinReach(); });
}

void Policy::AddForm(FormPeer& form) {
  forms_.push_back(&form);
}

void Policy::RemoveForm(FormPeer& form) {
  std::erase(forms_, &form);
}

void Policy::UpdateEntries() {
  for (FormPeer* form : forms_) {
    form->UpdateTaskbarEntry();
  }
}

void Policy::NotificationAreaChanged() {
  UpdateEntries();
  if (NotificationAreaPresent()) {
    grace_.stop();
    for (FormPeer* form : forms_) {
      form->BackInTray();
    }
    return;
  }
  grace_.start(kTrayGraceMs);
}

void Policy::BringMainFormWithinReach() {
  if (NotificationAreaPresent()) {
    return;
  }
  if (FormPeer* peer = MainFormPeer()) {
    peer->BringWithinReach();
  }
}

}  // namespace qtbackend::taskbar
