// The program's main window on the real Win32 backend, hidden in the notification area,
// makes 10,000 tray updates (each a new phase icon: delete, then add with the new
// picture), and the process's GDI and USER objects must not grow.
//
// Wine's own notification area takes about 12 ms for each delete and add, so the check
// answers the requests itself: a window of the shell's class "Shell_TrayWnd", created on
// top of the shell's, receives them (and counts them) as the shell would.
//
// Wine answers GetGuiResources with 0, so under Wine the GDI objects are counted in the
// process's GDI handle table (an icon holds two bitmaps there) and the USER objects as
// the windows of the process; where GetGuiResources answers, its figures are checked too.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "TForm1.h"
#include "components.h"

namespace {

constexpr int kWarmUp = 100;
constexpr int kUpdates = 10000;

// One entry of the GDI handle table that the PEB points to, as Wine lays it out.
struct GdiHandleEntry {
  std::uint64_t Object;
  std::uint16_t ProcessId;
  std::uint16_t Lock;
  std::uint16_t Unique;
  std::uint8_t Type;
  std::uint8_t Flags;
  std::uint64_t UserPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t kGdiTableEntries = 0x10000;
constexpr std::size_t kPebGdiTableOffset = 0x94;  // GdiSharedHandleTable in the 32-bit PEB

int GdiTableCount() {
  using GetPeb = void*(WINAPI*)();
  auto get_peb = reinterpret_cast<GetPeb>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetCurrentPeb")));
  if (get_peb == nullptr) {
    return -1;
  }
  const auto* peb = static_cast<const std::uint8_t*>(get_peb());
  const GdiHandleEntry* table = nullptr;
  std::memcpy(&table, peb + kPebGdiTableOffset, sizeof(table));
  if (table == nullptr) {
    return -1;
  }
  int count = 0;
  for (std::size_t i = 0; i < kGdiTableEntries; ++i) {
    count += table[i].Type != 0 ? 1 : 0;
  }
  return count;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) {
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, &CountWindow, count);
  }
  return TRUE;
}

int WindowCount() {
  int count = 0;
  EnumWindows(&CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

struct Figures {
  DWORD GdiObjects;
  DWORD UserObjects;
  int GdiTable;
  int Windows;
};

Figures Measure() {
  HANDLE self = GetCurrentProcess();
  return {GetGuiResources(self, GR_GDIOBJECTS), GetGuiResources(self, GR_USEROBJECTS),
          GdiTableCount(), WindowCount()};
}

// The stand-in for the shell's notification area: accepts every request.
int g_requests = 0;

LRESULT CALLBACK TrayWindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COPYDATA) {
    ++g_requests;
    return TRUE;
  }
  return DefWindowProcA(window, msg, wparam, lparam);
}

HWND CreateStandInTray() {
  // The shell's window comes with Wine's desktop process, which the first window of a
  // session starts: ours must come after it, so that it lies above it.
  for (int i = 0; i < 100 && FindWindowA("Shell_TrayWnd", nullptr) == nullptr; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  WNDCLASSA description{};
  description.lpfnWndProc = &TrayWindowProc;
  description.hInstance = GetModuleHandleA(nullptr);
  description.lpszClassName = "Shell_TrayWnd";
  RegisterClassA(&description);
  HWND tray = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 0, 0,
                              0, 0, nullptr, nullptr, description.hInstance, nullptr);
  SetWindowPos(tray, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return tray;
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

int main() {
  HWND tray = CreateStandInTray();
  if (tray == nullptr || FindWindowA("Shell_TrayWnd", nullptr) != tray) {
    std::printf("FAIL: the stand-in notification area is not the one the shell calls find\n");
    return 1;
  }
  ui::TApplication application;
  application.Initialize();
  application.SetTitle("Vellomira V1.5");
  auto& form = application.CreateForm<window::TForm1>();
  // As at start-up: the window is shown minimised, and its start-up animation hides it.
  form.Show();
  const DWORD start = GetTickCount();
  while (IsWindowVisible(form.Handle()) && GetTickCount() - start < 20000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    Pump();
  }

  // Each day of the calendar runs the show-phase command, whose tray update gives the
  // notification area that day's icon; days 1..28 cycle through many different icons.
  int updates = 0;
  HICON last = form.Traymoon->NotifyData().hIcon;
  Figures before{};
  for (int i = 0; i < kWarmUp + kUpdates; ++i) {
    if (i == kWarmUp) {
      Pump();
      before = Measure();
      updates = 0;
      g_requests = 0;
    }
    form.Calendar->SetDay(1 + i % 28);
    if (i % 50 == 0) {
      Pump();
    }
    if (i % 1000 == 0) {
      std::printf("%d updates\n", i);
      std::fflush(stdout);
    }
    HICON now = form.Traymoon->NotifyData().hIcon;
    if (now != nullptr && now != last) {
      ++updates;
    }
    last = now;
  }
  Pump();
  const Figures after = Measure();

  std::printf("icon changes: %d of %d updates; %d requests to the notification area\n", updates,
              kUpdates, g_requests);
  std::printf("GetGuiResources: GDI %lu -> %lu, USER %lu -> %lu\n", before.GdiObjects,
              after.GdiObjects, before.UserObjects, after.UserObjects);
  std::printf("GDI handle table: %d -> %d; windows: %d -> %d\n", before.GdiTable, after.GdiTable,
              before.Windows, after.Windows);
  bool ok = true;
  // Several days share an icon; most updates change it all the same.
  // Each update deletes the icon and adds it again.
  if (updates < kUpdates / 2 || g_requests < 2 * kUpdates) {
    std::printf("FAIL: the updates did not reach the notification area's icon\n");
    ok = false;
  }
  if (after.GdiObjects > before.GdiObjects || after.UserObjects > before.UserObjects) {
    std::printf("FAIL: GetGuiResources grew\n");
    ok = false;
  }
  if (before.GdiTable <= 0 || after.GdiTable > before.GdiTable) {
    std::printf("FAIL: GDI objects grew (or the table could not be read)\n");
    ok = false;
  }
  if (after.Windows > before.Windows) {
    std::printf("FAIL: windows grew\n");
    ok = false;
  }
  form.Close();
  return ok ? 0 : 1;
}
