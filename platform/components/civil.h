// The proleptic Gregorian calendar in whole days: the one place for its rules in the
// components and the backends. Days count from 1970-01-01 (day 0), in eras of 400 years
// (146097 days) that start on 1 March, so that the leap day is the last of its year.
// Preconditions: month in [1, 12], day in [1, 31]; nothing here validates a date.
#pragma once

#include <cstdint>

#include "calendar_rules.h"

namespace ui::civil {

struct Date {
  int Year = 0;
  int Month = 0;  // [1, 12]
  int Day = 0;    // [1, 31]
  friend constexpr bool operator==(const Date&, const Date&) = default;
};

// The leap year and the month's length (0 for a month outside [1, 12]), shared with the
// lunar arithmetic.
using calendar_rules::DaysInMonth;
using calendar_rules::IsLeapYear;

// Days since 1970-01-01 of a date.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                                 // [0, 399]
  const std::int64_t doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;  // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;         // [0, 146096]
  return era * 146097 + doe - 719468;
}

// The date of a day counted from 1970-01-01; the inverse of DaysFromCivil.
constexpr Date CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;  // from 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                    // [1, 31]
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                       // [1, 12]
  return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

// 0 = Sunday ... 6 = Saturday; 1970-01-01 was a Thursday.
constexpr int Weekday(int year, int month, int day) {
  const std::int64_t days = DaysFromCivil(year, month, day);
  return static_cast<int>((days % 7 + 7 + 4) % 7);
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(-1) == Date{1969, 12, 31});
static_assert(Weekday(2000, 1, 1) == 6);  // a Saturday
static_assert(DaysInMonth(1900, 2) == 28 && DaysInMonth(2000, 2) == 29);

}  // namespace ui::civil
