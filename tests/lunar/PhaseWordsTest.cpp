#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "PhaseWords.h"
#include "TestCalendar.h"
#include "calendar_rules.h"
#include "lunar.h"

namespace {

using lunar::Date;
using lunar::PrincipalPhase;

TEST(PhaseName, EveryBandAndItsBounds) {
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {0, ""},
      {1, "New moon"},
      {2, "Waxing crescent"},
      {8, "Waxing crescent"},
      {9, "First quarter"},
      {10, "Waxing gibbous"},
      {15, "Waxing gibbous"},
      {16, "Full moon"},
      {17, "Full moon"},
      {18, "Waning gibbous"},  // never a date's index, named with its band all the same
      {24, "Waning gibbous"},
      {25, "Last quarter"},
      {26, "Waning crescent"},
      {31, "Waning crescent"},
      {32, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lunar::PhaseName(c.index), c.name) << "index " << c.index;
  }
}

TEST(PhaseInWords, DatesAcrossMonthAndYearEnds) {
  const struct {
    Date date;
    const char* words;
  } cases[] = {
      {{21, 12, 2026}, "Waxing gibbous; full moon on 23 December 2026"},
      // A listed day is its own next phase.
      {{23, 12, 2026}, "Full moon; full moon on 23 December 2026"},
      {{24, 12, 2026}, "Full moon; last quarter on 31 December 2026"},
      // The second day of a two-day text ("1, 31").
      {{31, 12, 2028}, "Full moon; full moon on 31 December 2028"},
      // Nothing left in the month: the next month, across the year's end.
      {{31, 12, 2027}, "Waxing crescent; first quarter on 3 January 2028"},
      {{31, 12, 2025}, "Waxing gibbous; full moon on 3 January 2026"},
      // From a leap day into March.
      {{29, 2, 2024}, "Waning gibbous; last quarter on 3 March 2024"},
      {{1, 1, 1600}, "Full moon; full moon on 1 January 1600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lunar::PhaseInWords(c.date), c.words)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(PhaseInWords, MonthNames) {
  EXPECT_STREQ(calendar_rules::MonthName(1), "January");
  EXPECT_STREQ(calendar_rules::MonthName(12), "December");
  EXPECT_STREQ(calendar_rules::MonthName(0), "");
  EXPECT_STREQ(calendar_rules::MonthName(13), "");
}

// Over every day of the years the window offers, the next principal phase is at most 8
// days ahead, and the four phases follow each other in their order.
TEST(NextPrincipalPhase, SweepOfTheWindowsYears) {
  std::optional<lunar::NextPhase> previous;
  int days = 0;
  lunar_test::ForEachDay([&](const Date date) {
    const std::optional<lunar::NextPhase> next = lunar::NextPrincipalPhase(date);
    ASSERT_TRUE(next.has_value()) << date.year << "-" << date.month << "-" << date.day;
    const int ahead = lunar::DayNumber(next->On.year, next->On.month, next->On.day) -
                      lunar::DayNumber(date.year, date.month, date.day);
    ASSERT_GE(ahead, 0) << date.year << "-" << date.month << "-" << date.day;
    ASSERT_LE(ahead, 8) << date.year << "-" << date.month << "-" << date.day;
    if (previous && !(*previous == *next)) {
      // The next listed day is later, of the following phase; or the same phase once more
      // on the 1st, after its window crossed the month's end (each month lists its own).
      const int kinds = 4;
      const int following = (static_cast<int>(previous->Phase) + 1) % kinds;
      const bool listedAgain =
          next->Phase == previous->Phase && next->On.day == 1 && next->On == date &&
          previous->On.day == lunar_test::DaysInMonth(previous->On.year, previous->On.month);
      EXPECT_TRUE(static_cast<int>(next->Phase) == following || listedAgain)
          << date.year << "-" << date.month << "-" << date.day;
    }
    previous = next;
    ++days;
  });
  EXPECT_EQ(days, lunar_test::kDaysOfSweep);
}

}  // namespace
