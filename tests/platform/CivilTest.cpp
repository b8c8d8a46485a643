#include <gtest/gtest.h>

#include <chrono>

#include "civil.h"

namespace {

using namespace ui::civil;

// Every day of 1600 to 3600: the day count steps by one from the previous day, matches
// the standard library's count, and comes back to the same date.
TEST(CivilTest, EveryDayOf1600To3600CountsOnByOneAndRoundTrips) {
  using namespace std::chrono;
  std::int64_t previous = DaysFromCivil(1599, 12, 31);
  for (int y = 1600; y <= 3600; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        const std::int64_t days = DaysFromCivil(y, m, d);
        ASSERT_EQ(days, previous + 1) << y << "-" << m << "-" << d;
        const sys_days std_days{year{y} / month{static_cast<unsigned>(m)} /
                                day{static_cast<unsigned>(d)}};
        ASSERT_EQ(days, std_days.time_since_epoch().count()) << y << "-" << m << "-" << d;
        ASSERT_EQ(CivilFromDays(days), (Date{y, m, d}));
        ASSERT_EQ(Weekday(y, m, d), static_cast<int>(weekday{std_days}.c_encoding()));
        previous = days;
      }
    }
  }
}

// Negative day counts and the century rules, where the era arithmetic turns.
TEST(CivilTest, BeforeTheEpochAndAtTheCenturies) {
  static_assert(DaysFromCivil(1600, 1, 1) == -135140);
  static_assert(CivilFromDays(-135140) == Date{1600, 1, 1});
  static_assert(DaysFromCivil(1601, 3, 1) - DaysFromCivil(1601, 2, 28) == 1);
  EXPECT_FALSE(IsLeapYear(1700));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_EQ(DaysInMonth(2024, 0), 0);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

}  // namespace
