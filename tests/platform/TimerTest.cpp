// TTimer on the virtual clocks: how many ticks a stretch of time holds, in which order
// timers fire, and what enabling, disabling and a new interval do to the period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace {

// Runs TTimer on the headless clock, which moves only when a test calls Advance, so tick times are
// exact. MakeTimer gives each timer a handler that logs its name and the clock, as in "t@200", and
// the tests compare the log with the periods that fit. Tests that need another reaction replace
// OnTimer after MakeTimer. The clock behind Ticks and the wall clock behind Now and Today advance
// together, but SetNow sets the wall clock alone.
class TimerTest : public PlatformTest {
 protected:
  ui::TTimer& MakeTimer(const std::string& name, unsigned interval) {
    auto& timer = ui::Make<ui::TTimer>(form);
    timer.Name = name;
    timer.SetInterval(interval);
    // Here timer is a reference, so the capture refers to the timer object itself and stays valid
    // after MakeTimer returns.
    timer.OnTimer = [this, &timer](ui::TComponent* sender) {
      EXPECT_EQ(sender, &timer);
      log.push_back(timer.Name + "@" + std::to_string(env.Ticks()));
    };
    return timer;
  }
  std::vector<std::string> log;
};

TEST_F(TimerTest, EachPeriodThatFitsGivesOneTick) {
  ui::TTimer& timer = MakeTimer("t", 100);
  EXPECT_TRUE(timer.Enabled());
  struct Step {
    int advance;
    std::size_t total;
  };
  // The advances add up to 99, 100, 350, 399, 400, 1400 and again 1400. At 350 three periods have
  // ended, and the remaining 50 ms count towards the tick at 400.
  for (const Step& s :
       std::vector<Step>{{99, 0}, {1, 1}, {250, 3}, {49, 3}, {1, 4}, {1000, 14}, {0, 14}}) {
    env.Advance(s.advance);
    ASSERT_EQ(log.size(), s.total) << "at " << env.Ticks();
  }
  EXPECT_EQ(log[1], "t@200");
}

TEST_F(TimerTest, TimersFireInTheOrderOfTheirDueTimes) {
  MakeTimer("a", 100);
  MakeTimer("b", 150);
  env.Advance(300);
  // At 300 both are due: the one started first goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b@150", "a@200", "a@300", "b@300"}));
}

TEST_F(TimerTest, EnablingAnEnabledTimerKeepsItsPeriod) {
  ui::TTimer& timer = MakeTimer("t", 100);
  env.Advance(60);
  // If this started a new period, the tick would come at 160 and the log would still be empty at
  // 100.
  timer.SetEnabled(true);
  env.Advance(40);
  EXPECT_EQ(log, std::vector<std::string>{"t@100"});
}

TEST_F(TimerTest, DisablingStopsAndEnablingStartsAFreshPeriod) {
  ui::TTimer& timer = MakeTimer("t", 100);
  env.Advance(60);
  timer.SetEnabled(false);
  env.Advance(500);
  EXPECT_TRUE(log.empty());
  timer.SetEnabled(true);
  env.Advance(99);
  EXPECT_TRUE(log.empty());
  env.Advance(1);
  // The timer is enabled again at 60 + 500 = 560 and needs a full 100 ms. The 60 ms spent before
  // the stop are not credited.
  EXPECT_EQ(log, std::vector<std::string>{"t@660"});
}

TEST_F(TimerTest, ANewIntervalRestartsThePeriodTheSameOneDoesNot) {
  ui::TTimer& timer = MakeTimer("t", 100);
  env.Advance(60);
  // Writing the value already set keeps the 60 ms that have passed, so the tick comes at 100 and
  // not at 160.
  timer.SetInterval(100);
  env.Advance(40);
  EXPECT_EQ(log, std::vector<std::string>{"t@100"});
  env.Advance(50);
  // The clock stands at 150, halfway through a period. The new interval counts from here, which
  // gives 150 + 200 = 350.
  timer.SetInterval(200);
  env.Advance(199);
  EXPECT_EQ(log.size(), 1u);
  env.Advance(1);
  EXPECT_EQ(log.back(), "t@350");
}

TEST_F(TimerTest, AHandlerThatStopsItsTimerGetsOneTick) {
  ui::TTimer& timer = MakeTimer("t", 100);
  timer.OnTimer = [&](ui::TComponent*) {
    log.push_back("tick");
    timer.SetEnabled(false);
  };
  // This stretch would hold ten periods, so the state has to be looked at again after each tick.
  env.Advance(1000);
  EXPECT_EQ(log, std::vector<std::string>{"tick"});
  EXPECT_EQ(env.Live().RunningTimers, 0);
}

TEST_F(TimerTest, AnIntervalOfZeroNeverTicks) {
  MakeTimer("t", 0);
  env.Advance(10000);
  EXPECT_TRUE(log.empty());
}

TEST_F(TimerTest, AnHourOnBothClocks) {
  // Half an hour before the new year, one period carries the date and the year over.
  env.SetNow({2025, 12, 31, 23, 30, 0, 0});
  MakeTimer("hourly", 3600000);
  env.Advance(3600000 - 1);
  EXPECT_TRUE(log.empty());
  env.Advance(1);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(env.Today(), (ui::CalendarDate{2026, 1, 1}));
  EXPECT_EQ(env.Now(), (headless::DateTime{2026, 1, 1, 0, 30, 0, 0}));
  // Setting the wall clock moves "today" only; the timer's period runs on.
  env.SetNow({1999, 2, 28, 23, 59, 59, 999});
  // One millisecond completes 28 February, and 1999 has no 29th. Together with the advance below
  // it makes the second full hour.
  env.Advance(1);
  EXPECT_EQ(env.Today(), (ui::CalendarDate{1999, 3, 1}));
  env.Advance(3600000 - 1);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TimerTest, AnErrorInATickIsReportedAndTheTimerGoesOn) {
  ui::TTimer& timer = MakeTimer("t", 100);
  timer.OnTimer = [&](ui::TComponent*) {
    log.push_back("tick");
    throw ui::Exception("Tick failed");
  };
  // The exception must not leave Advance: each tick ends in its own message box and the next
  // period still runs.
  env.Advance(300);
  EXPECT_EQ(log.size(), 3u);
  ASSERT_EQ(env.MessageBoxes().size(), 3u);
  EXPECT_EQ(env.MessageBoxes()[2].Text, "Tick failed");
}

TEST_F(TimerTest, TimersTickWhileAMessageBoxIsOpen) {
  MakeTimer("animation", 100);
  auto& button = ui::Make<ui::TButton>(form);
  button.SetParent(&form);
  button.OnClick = [&](ui::TComponent*) {
    app.MessageBox("Day error, please choose day manually", app.Title());
    log.push_back("box closed");
  };
  ShowForm();
  // This is set up before the click, because the handler returns from MessageBox only when the box
  // is closed. The 250 ms inside hold two ticks, and 50 more after closing reach 300.
  env.WhileNextMessageBoxOpen([&](const headless::MessageBoxRecord& box) {
    EXPECT_EQ(box.Text, "Day error, please choose day manually");
    EXPECT_EQ(env.MessageBoxesOpen(), 1);
    env.Advance(250);
  });
  ASSERT_TRUE(env.ClickButton(button));
  EXPECT_EQ(log, (std::vector<std::string>{"animation@100", "animation@200", "box closed"}));
  EXPECT_EQ(env.MessageBoxesOpen(), 0);
  env.Advance(50);
  EXPECT_EQ(log.back(), "animation@300");
}

TEST_F(TimerTest, ADestroyedTimerIsGoneFromTheBackend) {
  const headless::LiveCounts before = env.Live();
  {
    // A timer without an owner runs from construction, so both counts go up by one.
    ui::TTimer timer(nullptr);
    EXPECT_EQ(env.Live().Timers, before.Timers + 1);
    EXPECT_EQ(env.Live().RunningTimers, before.RunningTimers + 1);
  }
  EXPECT_EQ(env.Live(), before);
  env.Advance(5000);
}

}  // namespace
