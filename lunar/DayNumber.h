// The Julian day number of a date of the Gregorian calendar, applied also to the years
// before its introduction.
#pragma once

#include <cstdint>

namespace lunar {

// 1 January 2000 is 2451545. The callers pass the zero-extended 16-bit fields of a date:
// for years 1 to 65535, months 1 to 12 and days 1 to 32 every intermediate value is
// non-negative and small, so nothing overflows. Nothing is validated. The result is
// linear in the day, so a day beyond the month's end counts on into the next month
// (32 January is 1 February), which the picture index relies on. January and February
// of year 0 lie outside the domain.
constexpr std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day) {
  // The working year runs from March to February, so that the leap day comes last.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const std::int32_t m = month - 3;    // [0, 11] March .. February
  const std::int32_t c = year / 100;   // [0, 655] centuries
  const std::int32_t ya = year % 100;  // [0, 99] year of the century
  // Both products are shifted as unsigned values: a logical shift, not a division.
  const std::uint32_t t1 = static_cast<std::uint32_t>(146097 * c) >> 2;  // [0, 23923383]
  const std::uint32_t t2 = static_cast<std::uint32_t>(1461 * ya) >> 2;   // [0, 36159]
  // Days from 1 March to the first of month m: 0, 31, 61, 92, ..., 337.
  const std::int32_t t3 = (153 * m + 2) / 5;  // [0, 337]
  return static_cast<std::int32_t>(t1 + t2 + static_cast<std::uint32_t>(t3) +
                                   static_cast<std::uint32_t>(day) + 1721119u);
}

}  // namespace lunar
