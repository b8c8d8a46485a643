// The animation: one picture slot per 100 ms tick on the direct way to the target.
#include "Harness.h"

namespace window_test {
namespace {

struct MonthWith {
  int year = 0;
  int month = 0;
  int first_day = 0;   // a day of the first index
  int second_day = 0;  // a day of the second
};

// The first month from January 2024 on with days of both indices.
MonthWith FindMonth(int first_index, int second_index) {
  for (int m = 0; m < 120; ++m) {
    const int year = 2024 + m / 12;
    const int month = 1 + m % 12;
    const int a = DayWithIndex(year, month, first_index);
    const int b = DayWithIndex(year, month, second_index);
    if (a != 0 && b != 0) {
      return {year, month, a, b};
    }
  }
  return {};
}

// The one picture visible after each tick, and whether the animation still runs.
void ExpectStep(const window::TForm1& form, int shown, bool running) {
  EXPECT_EQ(State().ShownIndex, shown);
  EXPECT_EQ(VisiblePicture(form), artwork::NumberOfIndex(shown)) << "at index " << shown;
  EXPECT_EQ(form.Timer1->Enabled(), running) << "at index " << shown;
}

TEST(Animation, WalksTheDirectWayFrom30DownTo2) {
  const MonthWith m = FindMonth(30, 2);
  ASSERT_NE(m.year, 0);
  Harness h;
  h.Run({m.year, m.month, m.first_day, 8, 0, 0, 0}, [&](window::TForm1& form) {
    EXPECT_EQ(h.FinishAnimation(form), 29);  // 1 up to 30
    ASSERT_TRUE(h.Open(form));
    ASSERT_EQ(State().ShownIndex, 30);
    ASSERT_TRUE(h.ClickDay(form, m.second_day));
    EXPECT_EQ(State().TargetIndex, 2);
    for (int shown = 29; shown >= 2; --shown) {
      h.env.Advance(100);
      ExpectStep(form, shown, shown != 2);
    }
    h.env.Advance(1000);
    ExpectStep(form, 2, false);
  });
}

TEST(Animation, ANewTargetDuringAWalkKeepsTheRhythmAndTurns) {
  // Two days of one month: a low index and one at least eight steps above it.
  MonthWith m;
  for (int lo = 1; lo <= 3 && m.year == 0; ++lo) {
    for (int hi = 16; hi >= lo + 8 && m.year == 0; --hi) {
      m = FindMonth(lo, hi);
    }
  }
  ASSERT_NE(m.year, 0);
  const int low = IndexOf(m.year, m.month, m.first_day);
  Harness h;
  h.Run({m.year, m.month, m.first_day, 8, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    ASSERT_TRUE(h.ClickDay(form, m.second_day));
    for (int step = 1; step <= 4; ++step) {
      h.env.Advance(100);
      ExpectStep(form, low + step, true);
    }
    h.env.Advance(40);
    ASSERT_TRUE(h.ClickDay(form, m.first_day));  // back to the low index, mid-period
    EXPECT_EQ(State().TargetIndex, low);
    EXPECT_EQ(VisiblePicture(form), 0);  // the run hid the pictures
    h.env.Advance(59);
    EXPECT_EQ(State().ShownIndex, low + 4);
    EXPECT_EQ(VisiblePicture(form), 0);
    h.env.Advance(1);  // 100 ms after the last tick, not after the click
    ExpectStep(form, low + 3, true);
    for (int shown = low + 2; shown >= low; --shown) {
      h.env.Advance(100);
      ExpectStep(form, shown, shown != low);
    }
  });
}

// A run whose target equals the shown index: nothing for 100 ms, then one tick shows the
// picture and ends the animation.
TEST(Animation, AnEqualTargetShowsThePictureOnTheNextTickAndEnds) {
  Harness h;
  h.Run({2025, 10, 3, 8, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    const int shown = State().ShownIndex;
    h.env.Advance(1234);  // an idle while with the timer off
    ASSERT_FALSE(form.Timer1->Enabled());
    ASSERT_TRUE(h.ClickMonth(form, 10));  // the calendar's own month: one run, same date
    EXPECT_EQ(State().TargetIndex, shown);
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(VisiblePicture(form), 0);
    h.env.Advance(99);
    EXPECT_EQ(VisiblePicture(form), 0);
    h.env.Advance(1);
    ExpectStep(form, shown, false);
    EXPECT_TRUE(h.FormVisible(form));
  });
}

}  // namespace
}  // namespace window_test
