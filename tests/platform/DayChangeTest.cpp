// TDayChange on the virtual wall clock: one event at each local midnight, whatever the
// length of the day, and one at once when the clock or the time zone is set or the
// machine wakes; nothing in between. TSessionInstance: one claim per session.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"
#include "daychange.h"
#include "instance.h"

namespace {

constexpr std::int64_t kHour = 3'600'000;

ui::CalendarDate NextDay(ui::CalendarDate d) {
  if (++d.Day > ui::DaysInMonth(d.Year, d.Month)) {
    d.Day = 1;
    if (++d.Month > 12) {
      d.Month = 1;
      ++d.Year;
    }
  }
  return d;
}

class DayChangeTest : public PlatformTest {
 protected:
  ui::TDayChange& MakeDayChange(ui::TComponent& owner) {
    auto& day = ui::Make<ui::TDayChange>(owner);
    day.OnDayChange = [this, &day](ui::TComponent* sender) {
      EXPECT_EQ(sender, &day);
      seen.push_back(env.Now());
    };
    return day;
  }
  std::vector<headless::DateTime> seen;
};

struct Zone {
  const char* name;
  int offset;  // minutes from universal time, at the start
  std::vector<std::pair<headless::DateTime, int>> changes;
};

// A year in hour steps: one event per day, each at the first moment of its day, also on
// the days of 23 and 25 hours and on a day whose midnight a change skips.
TEST_F(DayChangeTest, OneEventAtEachLocalMidnightOfAYear) {
  const std::vector<Zone> zones = {
      {"fixed", 0, {}},
      {"daylight saving at 02:00", -300, {{{2024, 3, 10, 2}, -240}, {{2024, 11, 3, 2}, -300}}},
      {"daylight saving at midnight", 0, {{{2024, 4, 1, 0}, 60}, {{2024, 10, 6, 0}, 0}}},
  };
  for (const Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    env.SetTimeZone(zone.offset);
    for (const auto& [at, offset] : zone.changes) {
      env.ScheduleOffsetChange(at, offset);
    }
    env.SetNow({2024, 1, 1, 12, 30});
    seen.clear();
    ui::TComponent owner(nullptr);
    MakeDayChange(owner);
    for (int hour = 0; hour < 366 * 24; ++hour) {
      env.Advance(kHour);
    }
    ASSERT_EQ(seen.size(), 366u);
    ui::CalendarDate expected{2024, 1, 2};
    for (const headless::DateTime& t : seen) {
      EXPECT_EQ((ui::CalendarDate{t.Year, t.Month, t.Day}), expected);
      // A day that a change begins at 01:00 starts then; every other one at 00:00.
      const bool skipped = zone.name == std::string("daylight saving at midnight") &&
                           expected == ui::CalendarDate{2024, 4, 1};
      EXPECT_EQ(t.Hour, skipped ? 1 : 0) << t.Month << "-" << t.Day;
      EXPECT_EQ(t.Minute + t.Second + t.Millisecond, 0) << t.Month << "-" << t.Day;
      expected = NextDay(expected);
    }
  }
}

TEST_F(DayChangeTest, FiresAtOnceWhenTheClockOrZoneIsSetOrTheMachineWakes) {
  env.SetNow({2024, 3, 12, 12, 0});
  MakeDayChange(form);
  struct Step {
    const char* what;
    std::function<void()> act;
    headless::DateTime now;
  };
  const std::vector<Step> steps = {
      {"clock set forward",
       [&] {
         env.SetNow({2024, 3, 14, 8, 0});
       },
       {2024, 3, 14, 8, 0}},
      {"clock set back",
       [&] {
         env.SetNow({2024, 3, 10, 23, 0});
       },
       {2024, 3, 10, 23, 0}},
      {"zone set", [&] { env.SetTimeZone(90); }, {2024, 3, 11, 0, 30}},
      {"wake after 5 hours", [&] { env.SleepFor(5 * kHour); }, {2024, 3, 11, 5, 30}},
  };
  for (const Step& s : steps) {
    seen.clear();
    s.act();
    ASSERT_EQ(seen.size(), 1u) << s.what;
    EXPECT_EQ(seen[0], s.now) << s.what;
  }
  // Armed again for the midnight of the clock as it now reads: 18.5 hours on.
  seen.clear();
  env.Advance(18 * kHour + kHour / 2 - 1);
  EXPECT_TRUE(seen.empty());
  env.Advance(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (headless::DateTime{2024, 3, 12, 0, 0}));
}

TEST_F(DayChangeTest, SleepDoesNotMoveTheTimers) {
  MakeDayChange(form);
  int ticks = 0;
  auto& timer = ui::Make<ui::TTimer>(form);
  timer.SetInterval(1000);
  timer.OnTimer = [&ticks](ui::TComponent*) { ++ticks; };
  env.SleepFor(10 * kHour);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(DayChangeTest, ADestroyedComponentIsNoLongerArmed) {
  const int before = env.Live().DayWatches;
  {
    ui::TComponent owner(nullptr);
    ui::Make<ui::TDayChange>(owner).OnDayChange = [this](ui::TComponent*) { seen.push_back({}); };
    EXPECT_EQ(env.Live().DayWatches, before + 1);
  }
  EXPECT_EQ(env.Live().DayWatches, before);
  env.Advance(48 * kHour);
  env.SetNow({2030, 1, 1});
  EXPECT_TRUE(seen.empty());
}

TEST(SessionInstance, TheFirstHoldsTheClaimAndHearsEachLaterStart) {
  headless::Environment env;
  int opened = 0;
  {
    ui::TSessionInstance first;
    first.OnOpenRequest = [&opened] { ++opened; };
    ASSERT_TRUE(first.First());
    EXPECT_TRUE(env.SessionClaimed());
    EXPECT_FALSE(first.AskFirstToOpen());  // nobody else to ask
    for (int start = 1; start <= 3; ++start) {
      ui::TSessionInstance later;
      EXPECT_FALSE(later.First());
      EXPECT_TRUE(later.AskFirstToOpen());
      EXPECT_EQ(opened, start);
    }
    EXPECT_TRUE(first.First());
  }
  // The claim goes with its holder: the next start is the first again.
  EXPECT_FALSE(env.SessionClaimed());
  ui::TSessionInstance next;
  EXPECT_TRUE(next.First());
  EXPECT_EQ(opened, 3);
}

}  // namespace
