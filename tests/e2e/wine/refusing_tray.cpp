// A notification area that is not ready yet, as at log-on: it stands in front of Wine's
// own one and refuses the first N add requests; every other request, and the adds after
// those N, go on to Wine's notification area with its answer. One line per request on
// standard output: "<ms since start> add|modify|delete refused|accepted|failed".
//
//   refusing_tray N     runs until it is ended
//
// The shell finds the notification area by its window class; a window made later lies
// above the older one and is found first.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kTrayClass[] = "Shell_TrayWnd";

struct Standing {
  HWND real = nullptr;
  int to_refuse = 0;
  DWORD start = 0;
};
Standing g;

const char* NameOf(ULONG_PTR request) {
  switch (request) {
    case NIM_ADD:
      return "add";
    case NIM_MODIFY:
      return "modify";
    case NIM_DELETE:
      return "delete";
    default:
      return "other";
  }
}

LRESULT OnCopyData(WPARAM wparam, const COPYDATASTRUCT* data) {
  const DWORD at = GetTickCount() - g.start;
  if (data->dwData == NIM_ADD && g.to_refuse > 0) {
    --g.to_refuse;
    std::printf("%lu add refused\n", static_cast<unsigned long>(at));
    std::fflush(stdout);
    return FALSE;
  }
  DWORD_PTR answer = 0;
  const bool sent = SendMessageTimeoutA(g.real, WM_COPYDATA, wparam, reinterpret_cast<LPARAM>(data),
                                        SMTO_ABORTIFHUNG, 5000, &answer) != 0;
  std::printf("%lu %s %s\n", static_cast<unsigned long>(at), NameOf(data->dwData),
              !sent    ? "failed"
              : answer ? "accepted"
                       : "refused");
  std::fflush(stdout);
  return sent ? static_cast<LRESULT>(answer) : FALSE;
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COPYDATA:
      return OnCopyData(wparam, reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    default:
      return DefWindowProcA(window, msg, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: refusing_tray N\n");
    return 2;
  }
  g.to_refuse = std::atoi(argv[1]);
  // Wine's notification area comes up with its desktop, which the first window brings.
  GetDesktopWindow();
  for (int tries = 0; tries < 200 && g.real == nullptr; ++tries) {
    g.real = FindWindowA(kTrayClass, nullptr);
    if (g.real == nullptr) {
      Sleep(50);
    }
  }
  if (g.real == nullptr) {
    std::fprintf(stderr, "no notification area of Wine's to stand in front of\n");
    return 1;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kTrayClass;
  if (RegisterClassA(&wc) == 0) {
    std::fprintf(stderr, "RegisterClass failed: %lu\n", GetLastError());
    return 1;
  }
  HWND own = CreateWindowExA(0, kTrayClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             wc.hInstance, nullptr);
  if (own == nullptr || FindWindowA(kTrayClass, nullptr) != own) {
    std::fprintf(stderr, "could not stand in front of Wine's notification area\n");
    return 1;
  }
  g.start = GetTickCount();
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
  }
  return 0;
}
