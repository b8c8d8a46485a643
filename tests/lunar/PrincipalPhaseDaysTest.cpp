#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PhaseRules.h"
#include "TestCalendar.h"
#include "lunar.h"

namespace lunar {
// For readable failures.
void PrintTo(const PhaseDays& d, std::ostream* os) {
  *os << "{\"" << d.NewMoon << "\", \"" << d.FirstQuarter << "\", \"" << d.FullMoon << "\", \""
      << d.LastQuarter << "\"}";
}
}  // namespace lunar

namespace {

using lunar::PhaseDays;

struct WorkedMonth {
  std::uint16_t year, month;
  PhaseDays days;
};

TEST(PrincipalPhaseDays, WorkedMonths) {
  const WorkedMonth cases[] = {
      {2000, 1, {"6", "13", "21", "29"}},
      {1990, 2, {"24", "2", "10", "17"}},  // 24 and 25 below 500: only 24
      {1991, 4, {"14", "21", "28", "7"}},  // 28 and 29 above 9620: only 28
      {1990, 4, {"24", "2", "10", "17"}},  // 17 and 18 falling in the window: only 17
      {1992, 5, {"1, 31", "8", "16", "24"}},
      {1990, 12, {"16", "23", "2, 31", "10"}},
      {1992, 12, {"24", "1, 31", "9", "17"}},  // the last day passes both quarter tests
      {1991, 10, {"8", "15", "23", "1, 31"}},
      {1995, 2, {"", "7", "14", "22"}},  // the new moon falls on 1 March
  };
  for (const WorkedMonth& c : cases) {
    EXPECT_EQ(lunar::PrincipalPhaseDays(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

// A principal phase day on 29 February of a leap year is listed; in a common year the
// 29th would be 1 March and is not looked at.
TEST(PrincipalPhaseDays, LeapDayIsListed) {
  const WorkedMonth cases[] = {
      {2008, 2, {"6", "13", "21", "29"}},  // last quarter on the leap day
      {2052, 2, {"29", "7", "14", "22"}},  // new moon
      {1600, 2, {"14", "21", "29", "7"}},  // full moon; a century year divisible by 400
      {3200, 2, {"6", "13", "21", "29"}},
      {1900, 2, {"", "6", "14", "22"}},  // century years that are not leap years
      {2200, 2, {"14", "21", "", "7"}},
      {2500, 2, {"", "7", "14", "22"}},
  };
  for (const WorkedMonth& c : cases) {
    EXPECT_EQ(lunar::PrincipalPhaseDays(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

TEST(PrincipalPhaseDays, MonthLengths) {
  struct Case {
    int year, month, length;
  };
  const Case cases[] = {{2023, 1, 31},  {2023, 2, 28}, {2024, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
                        {1600, 2, 29},  {2100, 2, 28}, {2023, 4, 30}, {2023, 9, 30}, {2023, 11, 30},
                        {2023, 12, 31}, {2023, 0, 0},  {2023, 13, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(lunar::MonthLength(c.year, c.month), c.length) << c.year << "-" << c.month;
  }
  EXPECT_EQ(lunar::PrincipalPhaseDays(2000, 13), PhaseDays{});
}

struct Entry {
  const char* text;
  int day;
  lunar::Spacing spacing;
  const char* result;
};

TEST(PrincipalPhaseDays, EnteringADay) {
  using lunar::Spacing;
  const Entry cases[] = {
      {"", 6, Spacing::NotNextDay, "6"},
      {"", 31, Spacing::MoreThan20DaysLater, "31"},
      {"6", 7, Spacing::NotNextDay, "6"},  // the consecutive day
      {"6", 7, Spacing::MoreThan20DaysLater, "6"},
      {"6", 8, Spacing::NotNextDay, "6, 8"},  // any other distance
      {"1", 31, Spacing::NotNextDay, "1, 31"},
      {"6", 26, Spacing::MoreThan20DaysLater, "6"},      // 20 days: refused
      {"6", 27, Spacing::MoreThan20DaysLater, "6, 27"},  // 21 days
      {"17", 31, Spacing::MoreThan20DaysLater, "17"},
      {"1, 3", 5, Spacing::NotNextDay, "1, 3"},  // never a third day
      {"1, 3", 4, Spacing::NotNextDay, "1, 3"},
      {"1, 29", 31, Spacing::MoreThan20DaysLater, "1, 29"},
  };
  for (const Entry& c : cases) {
    std::string text = c.text;
    lunar::EnterDay(text, c.day, c.spacing);
    EXPECT_EQ(text, c.result) << "\"" << c.text << "\" + " << c.day;
  }
}

// Values no real date produces, fed straight to the rules: a month of `length` days at a
// value outside every window, with a few days set.
struct MadeUpMonth {
  const char* what;
  int length;
  std::vector<std::pair<int, double>> days;  // day, ScaledPhase
  PhaseDays result;
};

std::vector<double> ValuesOf(const MadeUpMonth& m) {
  std::vector<double> values(static_cast<std::size_t>(m.length), 2000.0);
  for (const auto& [day, value] : m.days) {
    values[static_cast<std::size_t>(day - 1)] = value;
  }
  return values;
}

TEST(PrincipalPhaseDays, RulesOnMadeUpValues) {
  const MadeUpMonth cases[] = {
      {"500 is no new moon", 30, {{5, 500}}, {}},
      {"just below 500 is", 30, {{5, 499.998}}, {"5", "", "", ""}},
      {"9620 is no full moon", 30, {{5, 9620}}, {}},
      {"just above 9620 is", 30, {{5, 9620.002}}, {"", "", "5", ""}},
      {"4290 is outside the quarter window", 30, {{5, 4290}, {6, 6000}}, {}},
      {"just above 4290, rising", 30, {{5, 4290.002}, {6, 6000}}, {"", "5", "", ""}},
      {"5005 is outside the quarter window", 30, {{5, 5005}, {6, 3000}}, {}},
      {"just below 5005, falling", 30, {{5, 5004.998}}, {"", "", "", "5"}},
      {"equal to the next day passes both quarter tests",
       30,
       {{10, 4500}, {11, 4500}},
       {"", "10", "", "10"}},
      {"the last day compares with itself", 30, {{30, 4500}}, {"", "30", "", "30"}},
      {"a third new moon is not entered", 31, {{1, 100}, {3, 100}, {5, 100}}, {"1, 3", "", "", ""}},
      {"a third full moon is not entered",
       31,
       {{2, 9900}, {20, 9900}, {31, 9900}},
       {"", "", "2, 20", ""}},
      {"of two consecutive days only the first", 31, {{7, 9900}, {8, 9950}}, {"", "", "7", ""}},
      {"quarters 20 days apart: the second is refused",
       31,
       {{1, 4500}, {2, 6000}, {21, 4500}, {22, 6000}},
       {"", "1", "", ""}},
      {"quarters 21 days apart: both",
       31,
       {{1, 4500}, {2, 6000}, {22, 4500}, {23, 6000}},
       {"", "1, 22", "", ""}},
      {"an empty month", 0, {}, {}},
  };
  for (const MadeUpMonth& c : cases) {
    const std::vector<double> values = ValuesOf(c);
    EXPECT_EQ(lunar::PhaseDaysOfValues(values), c.result) << c.what;
  }
}

std::vector<int> DaysOf(const std::string& text) {
  std::vector<int> days;
  std::istringstream in(text);
  int day = 0;
  while (in >> day) {
    days.push_back(day);
    in.ignore(1);  // the comma
  }
  return days;
}

// Every month of 1600–3600: at most two days per text, ascending, inside the month, each
// text in its exact form, and no day in both quarter texts.
TEST(PrincipalPhaseDays, SweepOfAllMonths) {
  int months = 0;
  lunar_test::ForEachMonth([&](std::uint16_t year, std::uint16_t month) {
    const PhaseDays p = lunar::PrincipalPhaseDays(year, month);
    const int length = lunar_test::DaysInMonth(year, month);
    for (const std::string* text : {&p.NewMoon, &p.FirstQuarter, &p.FullMoon, &p.LastQuarter}) {
      const std::vector<int> days = DaysOf(*text);
      ASSERT_LE(days.size(), 2u) << year << "-" << month << " \"" << *text << "\"";
      std::string rebuilt;
      for (int day : days) {
        ASSERT_GE(day, 1);
        ASSERT_LE(day, length);
        rebuilt += (rebuilt.empty() ? "" : ", ") + std::to_string(day);
      }
      ASSERT_EQ(rebuilt, *text) << year << "-" << month;
      if (days.size() == 2) {
        ASSERT_GT(days[1], days[0] + 1) << year << "-" << month;
      }
    }
    const std::vector<int> first = DaysOf(p.FirstQuarter);
    for (int day : DaysOf(p.LastQuarter)) {
      ASSERT_EQ(std::set<int>(first.begin(), first.end()).count(day), 0u)
          << year << "-" << month << " day " << day << " is both quarters";
    }
    ++months;
  });
  EXPECT_EQ(months, lunar_test::kMonthsOfSweep);
}

}  // namespace
