// The Win32 day change and session claim on real windows of a Wine desktop: the
// broadcasts of a set clock and of a wake make one event each (causes that come together
// make one), going to sleep makes none; a later start in the session is told apart and
// its one request heard, a stray message is not.
#include <gtest/gtest.h>

#include <vector>

#include "components.h"
#include "daychange.h"
#include "instance.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
}

struct Broadcast {
  const char* what;
  std::vector<std::pair<UINT, WPARAM>> messages;
  int events;
};

TEST(Win32DayChange, EachCauseMakesOneEvent) {
  ui::TComponent owner(nullptr);
  int events = 0;
  ui::Make<ui::TDayChange>(owner).OnDayChange = [&events](ui::TComponent*) { ++events; };
  HWND clock = FindWindowA("VellomiraClock", nullptr);
  ASSERT_NE(clock, nullptr);
  Pump();
  ASSERT_EQ(events, 0);
  const std::vector<Broadcast> cases = {
      {"clock set", {{WM_TIMECHANGE, 0}}, 1},
      {"clock set twice at once", {{WM_TIMECHANGE, 0}, {WM_TIMECHANGE, 0}}, 1},
      {"wake", {{WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC}}, 1},
      {"going to sleep", {{WM_POWERBROADCAST, PBT_APMSUSPEND}}, 0},
      {"wake after a clock set",
       {{WM_TIMECHANGE, 0}, {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC}},
       1},
  };
  for (const Broadcast& c : cases) {
    events = 0;
    for (const auto& [msg, wparam] : c.messages) {
      SendMessageA(clock, msg, wparam, 0);
    }
    Pump();
    EXPECT_EQ(events, c.events) << c.what;
  }
}

TEST(Win32SessionInstance, ALaterStartIsHeardAndAStrayMessageIsNot) {
  int opened = 0;
  {
    ui::TSessionInstance first;
    first.OnOpenRequest = [&opened] { ++opened; };
    ASSERT_TRUE(first.First());
    HWND listener = FindWindowA("VellomiraInstance", nullptr);
    ASSERT_NE(listener, nullptr);
    const UINT open = RegisterWindowMessageA("Vellomira.Open");
    EXPECT_EQ(SendMessageA(listener, open, 1, 0), 0);  // not the request's code
    Pump();
    EXPECT_EQ(opened, 0);
    {
      ui::TSessionInstance later;
      EXPECT_FALSE(later.First());
      EXPECT_TRUE(later.AskFirstToOpen());
    }
    Pump();
    EXPECT_EQ(opened, 1);
  }
  // The claim went with its holder.
  ui::TSessionInstance next;
  EXPECT_TRUE(next.First());
}

}  // namespace
