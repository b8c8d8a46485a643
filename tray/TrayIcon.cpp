#include "TrayIcon.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The record's size in the 32-bit program: the first version of the record, which
// carries a 64-byte tip.
constexpr DWORD kNotifyDataSize = 88;
constexpr UINT kIconId = 1;
constexpr std::size_t kTipBytes = 64;
constexpr std::size_t kTipChars = kTipBytes - 1;

// What a mouse report is handled with: the shift state, then the cursor at that time.
struct MouseState {
  ui::TShiftState Shift;
  POINT At{};
};

// A refused add is tried again after 1, 2, 4, 8 and 16 s, then every 30 s; a notification
// area that starts late (at log-on) is there within moments.
constexpr unsigned kFirstRetryMs = 1000;
constexpr unsigned kLastRetryMs = 30000;
// Waited this long with no icon, a hidden program would be out of reach.
constexpr unsigned kReachAfterMs = 60000;

// The notification area announces its (re)start with this registered message; 0 means
// it could not be registered, and must not be mistaken for message 0.
bool IsTaskbarCreated(UINT msg) {
  const UINT created = RegisterWindowMessageA("TaskbarCreated");
  return created != 0 && msg == created;
}

}  // namespace

TTrayIcon::TTrayIcon(ui::TComponent* owner) : ui::TComponent(owner) {
  static_assert(sizeof(NOTIFYICONDATAA::szTip) >= kTipBytes);
  message_window_ = std::make_unique<ui::TMessageWindow>(
      [this](ui::TMessage& message) { HandleIconMessage(message); });
  notify_data_.cbSize = kNotifyDataSize;
  notify_data_.hWnd = message_window_->Handle();
  notify_data_.uID = kIconId;
  notify_data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  notify_data_.uCallbackMessage = IconCallbackMessage;
}

TTrayIcon::~TTrayIcon() {
  SetIconVisible(false);
}

void TTrayIcon::SetIcon(const ui::TIcon& icon) {
  icon_.Assign(icon);
}

void TTrayIcon::SetIconVisible(bool visible) {
  if (visible) {
    AddIcon();
  } else {
    DeleteIcon();
  }
  icon_visible_ = visible;
}

void TTrayIcon::SetHint(std::string hint) {
  hint_ = std::move(hint);
  ModifyIcon();
}

void TTrayIcon::SetDescription(std::string description) {
  description_ = std::move(description);
  message_window_->SetIconDescription(kIconId, description_);
}

void TTrayIcon::SetShowHint(bool show) {
  show_hint_ = show;
  ModifyIcon();
}

void TTrayIcon::AddIcon() {
  if (!FillNotifyData()) {
    return;
  }
  // A shown icon must hear of a restarted notification area (its window may be new).
  message_window_->ReceiveBroadcasts();
  notify_data_.hWnd = message_window_->Handle();
  const bool accepted = Shell_NotifyIconA(NIM_ADD, &notify_data_) != 0;
  icon_visible_ = true;
  if (accepted) {
    AddAccepted();
  } else if (!icon_in_area_) {
    // Refused while it is there already is no reason to try again.
    AddRefused();
  }
}

void TTrayIcon::DeleteIcon() {
  if (!FillNotifyData()) {
    return;
  }
  Shell_NotifyIconA(NIM_DELETE, &notify_data_);
  icon_visible_ = false;
  icon_in_area_ = false;
  StopRetries();
}

void TTrayIcon::AddAccepted() {
  icon_in_area_ = true;
  StopRetries();
  if (within_reach_) {
    // The icon leads back to the window again: the taskbar entry goes, and the windows
    // are as the user left them: hidden in the tray, or open.
    within_reach_ = false;
    ui::TApplication& application = ui::Application();
    const HWND owner = application.Handle();
    // The taskbar reads the style of a window as it is shown: changed while it is hidden.
    ShowWindow(owner, SW_HIDE);
    SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    if (open_) {
      ShowWindow(owner, SW_SHOWNA);
    } else if (ui::TForm* main_form = application.MainForm()) {
      ShowWindow(main_form->Handle(), SW_HIDE);
    }
  }
}

void TTrayIcon::AddRefused() {
  if (!retry_timer_) {
    retry_timer_ = std::make_unique<ui::TTimer>(nullptr);
    retry_timer_->SetEnabled(false);
    retry_timer_->OnTimer = [this](ui::TComponent*) { RetryAdd(); };
  }
  unsigned delay = kFirstRetryMs;
  if (retry_timer_->Enabled()) {
    delay = std::min(retry_timer_->Interval() * 2, kLastRetryMs);
  } else {
    waited_ms_ = 0;
  }
  if (waited_ms_ >= kReachAfterMs && !within_reach_) {
    BringWithinReach();
  }
  retry_timer_->SetInterval(delay);  // a running timer starts its new period now
  retry_timer_->SetEnabled(true);
}

void TTrayIcon::RetryAdd() {
  waited_ms_ += retry_timer_->Interval();
  if (icon_visible_) {
    AddIcon();
  }
}

void TTrayIcon::StopRetries() {
  if (retry_timer_) {
    retry_timer_->SetEnabled(false);
  }
  waited_ms_ = 0;
}

void TTrayIcon::BringWithinReach() {
  within_reach_ = true;
  ui::TApplication& application = ui::Application();
  const HWND owner = application.Handle();
  // An open window stays as it is; a hidden one comes back minimised, with its entry.
  // The taskbar reads the owner's style as it is shown: changed while it is hidden.
  if (open_) {
    ShowWindow(owner, SW_HIDE);
    SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
    ShowWindow(owner, SW_SHOWNA);
    return;
  }
  SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
  ShowWindow(owner, SW_SHOWMINNOACTIVE);
  if (ui::TForm* main_form = application.MainForm()) {
    ShowWindow(main_form->Handle(), SW_SHOWMINNOACTIVE);
  }
}

bool TTrayIcon::OutOfReach() const {
  return within_reach_ && !icon_in_area_;
}

void TTrayIcon::ModifyIcon() {
  if (!FillNotifyData()) {
    return;
  }
  Shell_NotifyIconA(NIM_MODIFY, &notify_data_);
}

bool TTrayIcon::FillNotifyData() {
  // While the settings are read every setter only stores its value.
  if (Designing() || Loading()) {
    return false;
  }
  notify_data_.hIcon = icon_.Handle();
  std::memset(notify_data_.szTip, 0, kTipBytes);
  if (!hint_.empty() && show_hint_) {
    std::memcpy(notify_data_.szTip, hint_.data(), std::min(hint_.size(), kTipChars));
  }
  return true;
}

void TTrayIcon::Loaded() {
  SettingsLoaded();
}

void TTrayIcon::SettingsLoaded() {
  ui::TComponent::Loaded();
  SetIconVisible(icon_visible_);
  if (StartMinimized) {
    ui::TApplication& application = ui::Application();
    application.ShowMainForm = false;
    ShowWindow(application.Handle(), SW_HIDE);
  }
}

void TTrayIcon::HandleIconMessage(ui::TMessage& message) {
  if (message.Msg == IconCallbackMessage) {
    HandleMouseCode(message.LParam);
  } else if (message.Msg == WM_QUERYENDSESSION) {
    message.Result = 1;
  } else if (IsTaskbarCreated(message.Msg)) {
    // A new notification area knows no icon of ours: put it back if it should be there,
    // or a program that lives hidden would have no way back to its window.
    icon_in_area_ = false;
    if (icon_visible_) {
      AddIcon();
    }
  } else {
    message.Result = DefWindowProcA(notify_data_.hWnd, message.Msg, message.WParam, message.LParam);
  }
}

void TTrayIcon::HandleMouseCode(LPARAM code) {
  using ui::TMouseButton;
  using ui::TShiftState;
  // The shift state first, then the cursor: the report carries no position of its own.
  auto read = [this](TShiftState button) {
    MouseState state{KeyboardShiftState() + button};
    GetCursorPos(&state.At);
    return state;
  };
  switch (code) {
    case WM_MOUSEMOVE: {
      auto s = read(TShiftState());
      MouseMove(s.Shift, s.At.x, s.At.y);
      break;
    }
    case WM_LBUTTONDOWN: {
      auto s = read(TShiftState::Left);
      MouseDown(TMouseButton::Left, s.Shift, s.At.x, s.At.y);
      left_click_pending_ = true;
      if (LeftPopup) {
        PopupAtCursor();
      }
      break;
    }
    case WM_LBUTTONUP: {
      auto s = read(TShiftState::Left);
      if (left_click_pending_) {
        left_click_pending_ = false;
        Click();
      }
      MouseUp(TMouseButton::Left, s.Shift, s.At.x, s.At.y);
      break;
    }
    case WM_RBUTTONDOWN: {
      auto s = read(TShiftState::Right);
      MouseDown(TMouseButton::Right, s.Shift, s.At.x, s.At.y);
      PopupAtCursor();
      break;
    }
    case WM_RBUTTONUP: {
      auto s = read(TShiftState::Right);
      MouseUp(TMouseButton::Right, s.Shift, s.At.x, s.At.y);
      break;
    }
    case WM_MBUTTONDOWN: {
      auto s = read(TShiftState::Middle);
      MouseDown(TMouseButton::Middle, s.Shift, s.At.x, s.At.y);
      break;
    }
    case WM_MBUTTONUP: {
      auto s = read(TShiftState::Middle);
      MouseUp(TMouseButton::Middle, s.Shift, s.At.x, s.At.y);
      break;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      DblClick();
      break;
    default:
      break;
  }
}

ui::TShiftState TTrayIcon::KeyboardShiftState() const {
  ui::TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) {
    shift += ui::TShiftState::Shift;
  }
  if (GetKeyState(VK_CONTROL) < 0) {
    shift += ui::TShiftState::Ctrl;
  }
  if (GetKeyState(VK_MENU) < 0) {
    shift += ui::TShiftState::Alt;
  }
  return shift;
}

void TTrayIcon::PopupAtCursor() {
  POINT at{};
  if (PopupMenu == nullptr || !PopupMenu->AutoPopup || !GetCursorPos(&at)) {
    return;
  }
  PopupMenu->PopupComponent = this;
  PopupMenu->Popup(at.x, at.y);
}

void TTrayIcon::ShowApplication() {
  open_ = true;
  ui::TApplication& application = ui::Application();
  application.ShowMainForm = true;
  ShowWindow(application.Handle(), SW_RESTORE);
  ui::TForm* main_form = application.MainForm();
  if (main_form == nullptr) {
    return;
  }
  ShowWindow(main_form->Handle(), SW_RESTORE);
  if (first_restore_) {
    for (ui::TComponent* component : main_form->Components()) {
      auto* control = dynamic_cast<ui::TWinControl*>(component);
      if (control != nullptr && control->Visible()) {
        ShowWindow(control->Handle(), SW_SHOWDEFAULT);
      }
    }
    first_restore_ = false;
  }
}

void TTrayIcon::HideApplication() {
  open_ = false;
  ui::TApplication& application = ui::Application();
  application.ShowMainForm = false;
  // With no icon to come back through, hiding would leave the program out of reach.
  const bool minimise = OutOfReach();
  ShowWindow(application.Handle(), minimise ? SW_SHOWMINNOACTIVE : SW_HIDE);
  if (ui::TForm* main_form = application.MainForm()) {
    ShowWindow(main_form->Handle(), minimise ? SW_MINIMIZE : SW_HIDE);
  }
}

void TTrayIcon::Click() {
  if (OnClick) {
    OnClick(this);
  }
}

void TTrayIcon::DblClick() {
  if (OnDblClick) {
    OnDblClick(this);
  }
}

void TTrayIcon::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
  if (OnMouseDown) {
    OnMouseDown(this, button, shift, x, y);
  }
}

void TTrayIcon::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
  if (OnMouseUp) {
    OnMouseUp(this, button, shift, x, y);
  }
}

void TTrayIcon::MouseMove(ui::TShiftState shift, int x, int y) {
  if (OnMouseMove) {
    OnMouseMove(this, shift, x, y);
  }
}
