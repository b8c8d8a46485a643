#include <stdexcept>

#include "context.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

MessageWindowPeer::MessageWindowPeer(ui::TMessageWindow& window) : target_(window) {
  const char* name =
      Context::Get().Register("VellomiraMessageWindow", &WindowProcOf<MessageWindowPeer>);
  // Message-only until it must hear broadcasts: a hidden top-level window costs a window
  // of the display server (under Wine an X window), and the holders of the phase icons
  // never show theirs.
  window_.Reset(CreateWindowExA(WS_EX_TOOLWINDOW, name, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, Context::Get().Instance(), this));
  if (!window_) {
    throw std::runtime_error("cannot create a message window");
  }
  delivering_ = true;
}

MessageWindowPeer::~MessageWindowPeer() {
  delivering_ = false;
}

void MessageWindowPeer::ReceiveBroadcasts() {
  // Top-level and never shown: only top-level windows get broadcasts such as
  // "TaskbarCreated", by which a restarted notification area asks for the icons again.
  if (!top_level_ && SetParent(window_.Get(), nullptr) != nullptr) {
    top_level_ = true;
  }
}

LRESULT MessageWindowPeer::HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!delivering_) {
    return DefWindowProcA(window, msg, wparam, lparam);
  }
  return target_.Deliver(msg, wparam, lparam);
}

}  // namespace win32

namespace ui::backend {

std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window) {
  return std::make_unique<win32::MessageWindowPeer>(window);
}

}  // namespace ui::backend
