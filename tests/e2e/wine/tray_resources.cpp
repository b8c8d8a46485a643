// The program's main window on the real Win32 backend, hidden in the notification area,
// makes 10,000 tray updates (each a new phase icon: delete, then add with the new
// picture), and the process's GDI and USER objects must not grow.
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
  return {GetGuiResources(self, GR_GDIOBJECTS), GetGuiResources(self, GR_USEROBJECTS), GdiTableCount(),
          WindowCount()};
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
  ui::TApplication application;
  application.Initialize();
  application.SetTitle("Vellomira V1.5");
  auto& form = application.CreateForm<window::TForm1>();
  Pump();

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
    }
    form.Calendar->SetDay(1 + i % 28);
    if (i % 50 == 0) {
      Pump();
    }
    HICON now = form.Traymoon->NotifyData().hIcon;
    if (now != nullptr && now != last) {
      ++updates;
    }
    last = now;
  }
  Pump();
  const Figures after = Measure();

  std::printf("icon changes: %d of %d updates\n", updates, kUpdates);
  std::printf("GetGuiResources: GDI %lu -> %lu, USER %lu -> %lu\n", before.GdiObjects, after.GdiObjects,
              before.UserObjects, after.UserObjects);
  std::printf("GDI handle table: %d -> %d; windows: %d -> %d\n", before.GdiTable, after.GdiTable,
              before.Windows, after.Windows);
  bool ok = true;
  // Several days share an icon; most updates change it all the same.
  if (updates < kUpdates / 2) {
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
