// One program per session on Windows: a named mutex in the session's namespace is the
// claim (it goes with its process, so a crash never blocks the next start), and a hidden
// top-level window of the first program hears the one request of a later start, a
// registered message with a fixed code. Anything else does nothing.
#include <stdexcept>

#include "backend.h"
#include "context.h"
#include "instance.h"
#include "kernel_handle.h"
#include "window_proc.h"

namespace win32 {

namespace {

constexpr const char* kClaim = "Local\\Vellomira.Session";
constexpr const char* kWindowClass = "VellomiraInstance";
constexpr const char* kOpenMessage = "Vellomira.Open";
constexpr WPARAM kOpenRequest = 0x4F50454E;  // "OPEN"
constexpr LRESULT kOpenAnswer = 0x4F4B;      // "OK"
constexpr UINT kOpenLater = WM_APP + 0x42;
constexpr UINT kAnswerMilliseconds = 5000;

class SessionInstancePeer final : public ui::backend::SessionInstancePeer {
 public:
  explicit SessionInstancePeer(ui::TSessionInstance& instance)
      : instance_(instance), open_message_(RegisterWindowMessageA(kOpenMessage)) {
    claim_.Reset(CreateMutexA(nullptr, FALSE, kClaim));
    if (claim_ && GetLastError() == ERROR_ALREADY_EXISTS) {
      claim_.Reset();
      return;
    }
    // Without a mutex (no name space to make it in) this start runs on its own.
    first_ = true;
    const char* name = Context::Get().Register(kWindowClass, &WindowProcOf<SessionInstancePeer>);
    window_.Reset(CreateWindowExA(WS_EX_TOOLWINDOW, name, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, Context::Get().Instance(), this));
  }

  bool First() const override { return first_; }

  bool AskFirstToOpen() override {
    if (first_ || open_message_ == 0) {
      return false;
    }
    // The first may hold the claim a moment before its window exists.
    HWND first = nullptr;
    for (int attempt = 0; attempt < 50 && first == nullptr; ++attempt) {
      first = FindWindowA(kWindowClass, nullptr);
      if (first == nullptr) {
        Sleep(100);
      }
    }
    if (first == nullptr) {
      return false;
    }
    // The user started us: pass the right to bring a window to the front on.
    DWORD process = 0;
    GetWindowThreadProcessId(first, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(first, open_message_, kOpenRequest, 0, SMTO_ABORTIFHUNG,
                               kAnswerMilliseconds, &answer) != 0 &&
           static_cast<LRESULT>(answer) == kOpenAnswer;
  }

  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == open_message_ && open_message_ != 0) {
      return OnOpenRequest(window, wparam, lparam);
    }
    switch (msg) {
      case kOpenLater:
        return OnOpenLater(wparam);
      default:
        return DefWindowProcA(window, msg, wparam, lparam);
    }
  }

 private:
  // Answered at once; the window opens from our own queue, not inside the sender's call.
  LRESULT OnOpenRequest(HWND window, WPARAM wparam, LPARAM lparam) {
    if (wparam != kOpenRequest || lparam != 0) {
      return 0;
    }
    PostMessageA(window, kOpenLater, kOpenRequest, 0);
    return kOpenAnswer;
  }
  LRESULT OnOpenLater(WPARAM wparam) {
    if (wparam == kOpenRequest) {
      instance_.OpenRequested();
    }
    return 0;
  }

  ui::TSessionInstance& instance_;
  UINT open_message_;
  UniqueKernelObject claim_;
  UniqueWindow window_;
  bool first_ = false;
};

}  // namespace

}  // namespace win32

namespace ui::backend {

std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance) {
  return std::make_unique<win32::SessionInstancePeer>(instance);
}

}  // namespace ui::backend
