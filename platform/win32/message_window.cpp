#include <stdexcept>
#include <string_view>

#include "context.h"
#include "peers.h"
#include "window_proc.h"

namespace win32 {

namespace {

HWND CreateMessageWindow(HWND parent, void* peer) {
  const char* name =
      Context::Get().Register("VellomiraMessageWindow", &WindowProcOf<MessageWindowPeer>);
  return CreateWindowExA(WS_EX_TOOLWINDOW, name, "", WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                         Context::Get().Instance(), peer);
}

}  // namespace

MessageWindowPeer::MessageWindowPeer(ui::TMessageWindow& window) : target_(window) {
  // Message-only until it must hear broadcasts: a hidden top-level window costs a window
  // of the display server (under Wine an X window), and the holders of the phase icons
  // never show theirs.
  window_.Reset(CreateMessageWindow(HWND_MESSAGE, this));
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
  // A new window rather than SetParent: under Wine a message-only window made top-level
  // costs 2 MB more than one made top-level.
  if (top_level_) {
    return;
  }
  delivering_ = false;  // the handler knows neither window's making or end
  if (HWND top = CreateMessageWindow(nullptr, this)) {
    window_.Reset(top);
    top_level_ = true;
  }
  delivering_ = true;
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

// The shell's notification area shows the tip alone, and a screen reader reads that.
void SetNotifyIconDescription(HWND /*window*/, UINT /*id*/, std::string_view /*text*/) {}

}  // namespace ui::backend
