#include "backend.h"
#include "context.h"
#include "peers.h"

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
  HWND focus = nullptr;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        return;
      }
      if (!IsDialogNavigation(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      // The focus ring is drawn by the parent of the focused control, which the system
      // does not tell of focus moving between its children.
      if (HWND now = GetFocus(); now != focus) {
        win32::RepaintFocusRing(focus);
        win32::RepaintFocusRing(now);
        focus = now;
      }
    }
    // Asleep until input or a message comes; alertable, so that the completion of a
    // waitable timer (the midnight of the day change) runs here.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT,
                                MWMO_ALERTABLE | MWMO_INPUTAVAILABLE);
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
