// The headless backend's inner state, shared by its source files: the windows, timers
// and icon handles alive, the notification area, the clocks and the input devices.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "daychange.h"
#include "headless.h"
#include "instance.h"

namespace headless {

struct WindowRecord {
  WindowKind Kind = WindowKind::Control;
  ui::TWinControl* Control = nullptr;
  ui::TMessageWindow* Message = nullptr;
  HWND Parent = nullptr;
  bool Shown = false;
  bool Minimized = false;
  LONG ExStyle = 0;
  int Syncs = 0;
  int Invalidations = 0;
  int AccessibilityChanges = 0;
};

struct TimerRecord {
  ui::TTimer* Timer = nullptr;
  bool Running = false;
  std::int64_t Period = 0;
  std::int64_t Due = 0;       // on the tick clock
  std::uint64_t Started = 0;  // start order: ties of due time fire in this order
};

// A TDayChange armed for the next local midnight.
struct DayWatchRecord {
  ui::TDayChange* Component = nullptr;
  std::int64_t Due = 0;  // on the tick clock
};

// The local offset from the universal clock becomes Offset at the universal moment At.
struct OffsetChange {
  std::int64_t At = 0;
  std::int64_t Offset = 0;
};

struct Environment::World {
  std::map<HWND, WindowRecord> windows;
  std::map<HICON, ui::IconImage> icons;
  std::map<std::uint64_t, TimerRecord> timers;
  std::vector<TrayIconState> tray;
  // Kept as a shell keeps an icon's texts, in a field of fixed size (szInfo's 256): a
  // long run that rewrites the description every day holds its memory flat.
  struct IconText {
    std::array<char, 256> Chars{};
    std::size_t Size = 0;
  };
  std::map<std::pair<HWND, UINT>, IconText> icon_descriptions;
  bool area_available = true;
  int adds_to_refuse = 0;

  std::int64_t ticks = 0;         // the tick clock, ms
  std::int64_t wall_at_base = 0;  // the universal clock, ms since 1970-01-01, at tick_base
  std::int64_t tick_base = 0;
  // The time zone: the local offset (ms) and its scheduled changes, oldest first.
  std::int64_t zone_offset = 0;
  std::vector<OffsetChange> offset_changes;

  std::map<std::uint64_t, DayWatchRecord> day_watches;
  std::uint64_t next_day_watch = 1;
  ui::TSessionInstance* session_holder = nullptr;

  POINT cursor{0, 0};
  bool cursor_readable = true;
  std::map<int, bool> keys_down;

  std::map<std::string, UINT> registered_messages;  // by upper-cased name
  UINT next_message = 0xC000;

  std::uintptr_t next_handle = 0x10000;  // handles are never reused
  std::uint64_t next_timer = 1;
  std::uint64_t start_order = 0;

  std::uintptr_t NewHandle() { return next_handle += 0x10; }
};

// The installed environment, or null.
Environment* CurrentOrNull();

// The backend's access to the environment's private records.
struct Backend {
  // The live environment; a backend call without one is a fault of the test, reported
  // and stopped at once.
  static Environment& Current();
  static Environment::World& World() { return *Current().world_; }

  static std::vector<NotifyRequest>& NotifyRequests() { return Current().notify_requests_; }
  static std::vector<ShowWindowCall>& ShowWindowCalls() { return Current().show_window_calls_; }
  static std::vector<WindowMessage>& DefaultProcessed() { return Current().default_processed_; }

  static int RunPopupMenu(ui::TPopupMenu& menu, int x, int y);
  static int RunMessageBox(std::string_view text, std::string_view caption, UINT flags);
  static void RunEventLoop();
  static void QuitEventLoop() { Current().quit_requested_ = true; }
  // The tick at which the wall clock next reads local midnight, by the time zone's rules.
  static std::int64_t NextMidnightDue();
};

}  // namespace headless
