// Soak: eleven years of hourly refreshes with the window hidden, then ten thousand Open /
// Hide cycles with date changes, on the virtual clock. Live windows, icon handles,
// timers and menus stay constant, and so does the heap (counted by the operator new of
// this test program).
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>

#include "Harness.h"

namespace {

// Live heap blocks and bytes allocated through operator new in this process. Each block
// carries its size in a header in front of it, aligned as malloc aligns.
std::size_t g_blocks = 0;
std::size_t g_bytes = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  auto* p = static_cast<unsigned char*>(std::malloc(kHeader + size));
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  *reinterpret_cast<std::size_t*>(p) = size;
  ++g_blocks;
  g_bytes += size;
  return p + kHeader;
}

void Release(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  unsigned char* p = static_cast<unsigned char*>(block) - kHeader;
  --g_blocks;
  g_bytes -= *reinterpret_cast<std::size_t*>(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}

namespace window_test {
namespace {

struct Heap {
  std::size_t blocks;
  std::size_t bytes;
  static Heap Now() { return {g_blocks, g_bytes}; }
};

std::ostream& operator<<(std::ostream& out, const Heap& h) {
  return out << h.blocks << " blocks, " << h.bytes << " bytes";
}

TEST(Soak, RefreshesAndOpenHideCyclesHoldResourcesConstant) {
  Harness h;
  h.Run({2024, 1, 1, 0, 0, 0, 0}, [&](window::TForm1& form) {
    // One cycle: open from the tray, choose a date with each control, hide.
    const auto cycle = [&](int i) {
      ASSERT_TRUE(h.Open(form));
      ASSERT_TRUE(h.ClickYear(form, 1600 + (i * 37) % 2001));
      ASSERT_TRUE(h.ClickMonth(form, 1 + i % 12));
      ASSERT_TRUE(h.ClickDay(form, 1 + (i * 11) % 28));
      h.FinishAnimation(form);
      ASSERT_TRUE(h.env.ClickButton(*form.Button2));
      h.env.ClearRecords();
    };
    // Warm up: a refresh and a cycle make every window and handle that the program ever
    // makes and size the records' buffers. The month list is back on today's month.
    h.FinishAnimation(form);
    h.env.Advance(kHour);
    h.FinishAnimation(form);
    cycle(0);
    ASSERT_TRUE(h.Open(form));
    ASSERT_TRUE(h.ClickMonth(form, 1));
    ASSERT_TRUE(h.ClickDay(form, h.env.Today().Day));
    h.FinishAnimation(form);
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    h.env.ClearRecords();
    const headless::LiveCounts live = h.env.Live();
    const Heap start = Heap::Now();
    std::cout << "[ figures  ] after start-up: " << live << "; heap " << start << "\n";

    constexpr int kRefreshes = 100000;
    int icon_mismatches = 0;
    for (int i = 1; i <= kRefreshes; ++i) {
      h.env.Advance(kHour);
      const ui::CalendarDate today = h.env.Today();
      if (h.env.TrayIcon(h.TrayWindow(form))->Picture.Argb !=
          form.TrayIconTable(IndexOf(today.Year, today.Month, today.Day))->Icon().Image().Argb) {
        ++icon_mismatches;
      }
      h.env.ClearRecords();
      ASSERT_EQ(State().TrayFlag, 1);
    }
    h.FinishAnimation(form);
    const Heap after_refreshes = Heap::Now();
    const headless::DateTime now = h.env.Now();
    std::cout << "[ figures  ] " << kRefreshes << " hourly refreshes, now " << now.Year << "-"
              << now.Month << "-" << now.Day << ": " << h.env.Live() << "; heap " << after_refreshes
              << "\n";
    EXPECT_EQ(icon_mismatches, 0);
    EXPECT_EQ(h.env.Live(), live);
    EXPECT_FALSE(h.FormVisible(form));
    EXPECT_EQ(after_refreshes.blocks, start.blocks);
    EXPECT_EQ(after_refreshes.bytes, start.bytes);

    constexpr int kCycles = 10000;
    for (int i = 1; i <= kCycles; ++i) {
      cycle(i);
      if (HasFatalFailure()) {
        return;
      }
    }
    h.FinishAnimation(form);
    const Heap after_cycles = Heap::Now();
    std::cout << "[ figures  ] " << kCycles << " Open / Hide cycles: " << h.env.Live() << "; heap "
              << after_cycles << "\n";
    EXPECT_EQ(h.env.Live(), live);
    EXPECT_TRUE(h.env.MessageBoxes().empty());
    EXPECT_EQ(after_cycles.blocks, start.blocks);
    EXPECT_EQ(after_cycles.bytes, start.bytes);
  });
  EXPECT_EQ(h.env.Live(), headless::LiveCounts{});
}

}  // namespace
}  // namespace window_test
