#include "backend.h"
#include "context.h"

namespace ui::backend {

namespace {

// Tab, Shift+Tab and the arrow keys between the controls of the form that has the
// keyboard; the controls that want the arrows say so.
bool IsDialogNavigation(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) {
    return false;
  }
  HWND top = GetAncestor(msg.hwnd, GA_ROOT);
  return top != nullptr && (GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
         IsDialogMessageA(top, &msg);
}

}  // namespace

void RunEventLoop(TApplication&) {
  win32::Context::Get();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogNavigation(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void QuitEventLoop() {
  PostQuitMessage(0);
}

CalendarDate Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace ui::backend
