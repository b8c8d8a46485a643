// An independent walk over the calendar for the sweeps: its own month lengths, so that
// the library's are checked against something other than themselves.
#pragma once

#include <cstdint>

#include "lunar.h"

namespace lunar_test {

inline constexpr int kFirstYear = 1600;
inline constexpr int kLastYear = 3600;
inline constexpr int kDaysOfSweep = 730851;  // 1 January 1600 to 31 December 3600
inline constexpr int kMonthsOfSweep = 24012;

constexpr int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Calls visit(date) for every day from 1 January 1600 to 31 December 3600, in order.
template <typename Visit>
void ForEachDay(Visit visit) {
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day) {
        visit(lunar::Date{static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                          static_cast<std::uint16_t>(year)});
      }
    }
  }
}

template <typename Visit>
void ForEachMonth(Visit visit) {
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      visit(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month));
    }
  }
}

}  // namespace lunar_test
