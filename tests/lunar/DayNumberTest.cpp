#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "TestCalendar.h"
#include "lunar.h"

namespace {

using lunar::DayNumber;

static_assert(DayNumber(2000, 1, 1) == 2451545);
static_assert(DayNumber(1, 1, 1) == 1721426);
static_assert(DayNumber(1600, 1, 1) == 2305448);
static_assert(DayNumber(3600, 12, 31) == 3036298);

struct KnownDay {
  int year, month, day;
  std::int32_t number;
};

TEST(DayNumber, KnownDays) {
  const KnownDay cases[] = {
      {2000, 1, 1, 2451545},
      {1, 1, 1, 1721426},
      {1600, 1, 1, 2305448},
      {2000, 1, 6, 2451550},
      {2000, 1, 21, 2451565},
      {2024, 2, 29, 2460370},
      {2657, 7, 17, 2691707},
      {2657, 7, 18, 2691708},
      {3600, 12, 31, 3036298},
      // The first Gregorian day, the epoch of the modified day count, the Unix epoch.
      {1582, 10, 15, 2299161},
      {1858, 11, 17, 2400001},
      {1970, 1, 1, 2440588},
  };
  for (const KnownDay& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

struct SameDay {
  int year, month, day;  // beyond the end of its month
  int nextYear, nextMonth, nextDay;
};

TEST(DayNumber, DayBeyondMonthEndIsInTheNextMonth) {
  const SameDay cases[] = {
      {2023, 1, 32, 2023, 2, 1}, {2023, 4, 31, 2023, 5, 1}, {2023, 12, 32, 2024, 1, 1},
      {2023, 2, 29, 2023, 3, 1}, {2024, 2, 30, 2024, 3, 1}, {1900, 2, 29, 1900, 3, 1},
      {2000, 2, 30, 2000, 3, 1}, {2023, 2, 30, 2023, 3, 2}, {1999, 12, 32, 2000, 1, 1},
  };
  for (const SameDay& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), DayNumber(c.nextYear, c.nextMonth, c.nextDay))
        << c.year << "-" << c.month << "-" << c.day;
  }
  // In a leap year 29 February is a day of its own.
  EXPECT_EQ(DayNumber(2024, 2, 29) + 1, DayNumber(2024, 3, 1));
}

// (153 × m + 2) / 5 must give the days from 1 March to the first of each month.
TEST(DayNumber, MonthOffsetsFromMarch) {
  constexpr std::array<int, 12> kOffsets = {0, 31, 61, 92, 122, 153, 184, 214, 245, 275, 306, 337};
  for (int k = 0; k < 12; ++k) {
    const int month = (k + 2) % 12 + 1;  // March .. December, then January, February
    const int year = month >= 3 ? 2001 : 2002;
    EXPECT_EQ(DayNumber(year, month, 1) - DayNumber(2001, 3, 1), kOffsets[k]) << "month " << month;
  }
}

// The top of the 16-bit domain stays below the 32-bit limit and still counts by days.
TEST(DayNumber, LastYearOfTheDomain) {
  EXPECT_EQ(DayNumber(65535, 12, 31) + 1, DayNumber(65535, 12, 32));
  EXPECT_EQ(DayNumber(65535, 12, 31) - DayNumber(65535, 1, 1), 364);
  EXPECT_EQ(DayNumber(65535, 1, 1) - DayNumber(1, 1, 1),
            65534 * 365 + 65534 / 4 - 65534 / 100 + 65534 / 400);
}

TEST(DayNumber, SweepCountsOnByOneDay) {
  int days = 0;
  std::int32_t previous = DayNumber(1599, 12, 31);
  lunar_test::ForEachDay([&](lunar::Date date) {
    const std::int32_t n = DayNumber(date.year, date.month, date.day);
    ASSERT_EQ(n, previous + 1) << date.year << "-" << date.month << "-" << date.day;
    previous = n;
    ++days;
  });
  EXPECT_EQ(days, lunar_test::kDaysOfSweep);
  EXPECT_EQ(previous, 3036298);
}

}  // namespace
