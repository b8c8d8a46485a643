// The Gregorian calendar's two rules, the leap year and the month's length, and the names
// of the months and weekdays: written once
// for the lunar arithmetic (lunar/) and the civil calendar of the components
// (platform/components/civil.h). Depends on nothing, so that lunar/ stays free of the
// platform.
#pragma once

namespace calendar_rules {

// Every fourth year, but of the century years only every fourth.
constexpr bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 31 or 30 days; February 28, or 29 in a leap year; 0 for a month outside [1, 12].
constexpr int DaysInMonth(int year, int month) {
  constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) {
    return 0;
  }
  return month == 2 && IsLeapYear(year) ? 29 : kLength[month - 1];
}

// The English names a reader is told: "January" .. "December" for month [1, 12],
// "Sunday" .. "Saturday" for weekday [0, 6]; "" outside.
constexpr const char* MonthName(int month) {
  constexpr const char* kNames[12] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
  return month < 1 || month > 12 ? "" : kNames[month - 1];
}
constexpr const char* WeekdayName(int weekday) {
  constexpr const char* kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
  return weekday < 0 || weekday > 6 ? "" : kNames[weekday];
}

static_assert(!IsLeapYear(1900) && IsLeapYear(2000) && IsLeapYear(2024) && !IsLeapYear(2023));
static_assert(DaysInMonth(1900, 2) == 28 && DaysInMonth(2000, 2) == 29 &&
              DaysInMonth(2024, 12) == 31);
static_assert(DaysInMonth(2024, 0) == 0 && DaysInMonth(2024, 13) == 0);

}  // namespace calendar_rules
