// Message windows: not windows of the desktop at all, the handles a component's messages
// (the tray icon's callback, "TaskbarCreated") are sent to.
#include "backend.h"
#include "context.h"

namespace qtbackend {

namespace {

// Not a window of the desktop at all: the handle a component's messages are sent to.
class MessagePeer final : public ui::backend::MessageWindowPeer, public HWND__ {
 public:
  explicit MessagePeer(ui::TMessageWindow& window) : window_(window) {}
  HWND Handle() const override { return const_cast<MessagePeer*>(this); }
  bool ShowCommand(int /*command*/) override { return false; }
  ui::TMessageWindow* MessageWindow() override { return &window_; }

 private:
  ui::TMessageWindow& window_;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window) {
  return std::make_unique<qtbackend::MessagePeer>(window);
}

}  // namespace ui::backend
