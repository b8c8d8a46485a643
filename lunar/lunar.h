// Lunar arithmetic: pure functions without state. A mean-lunation model of 29.53058 days,
// evaluated once per calendar day; every real value is stored in the 6-byte format
// (Real48) and computed with integer arithmetic, so the results are the same bits
// everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "DayNumber.h"
#include "PhaseValue.h"
#include "Real48.h"

namespace lunar {

// Fields in the order day, month, year; month 1 is January.
struct Date {
  std::uint16_t day = 0;
  std::uint16_t month = 0;
  std::uint16_t year = 0;
  friend constexpr bool operator==(const Date&, const Date&) = default;
};

// The Julian day number of a Gregorian date (DayNumber.h).
constexpr std::int32_t DayNumber(std::int32_t year, std::int32_t month, std::int32_t day);

// How full the moon is: 0 at new moon to 1 at full moon. The value is the 6-byte real
// that the computation stores last, loaded exactly into a double.
constexpr double PhaseValue(Date date);

// PhaseValue × 10000, 0 to 10000, likewise the exact value of a 6-byte real. Every
// phase decision compares this value.
constexpr double ScaledPhase(Date date);

// The days of a month on which each principal phase falls: each text is empty, one day
// ("6") or two days ("1, 31").
struct PhaseDays {
  std::string NewMoon;
  std::string FirstQuarter;
  std::string FullMoon;
  std::string LastQuarter;

  friend bool operator==(const PhaseDays&, const PhaseDays&) = default;
};

// Samples ScaledPhase once per day of the month. February has 29 days in Gregorian leap
// years. A month outside 1..12 has no days, so all four texts stay empty.
PhaseDays PrincipalPhaseDays(std::uint16_t year, std::uint16_t month);

// The phase step 1..31 (never 18) of a date: 1 new moon, 2..15 waxing, 16 full moon
// while waxing, 17 full moon while waning, 19..31 waning. Waxing or waning comes from
// comparing the date's ScaledPhase with the next day's.
int PictureIndexOfDate(Date date);

constexpr double PhaseValue(Date date) {
  const Extended stored = LoadedPhaseOfDayNumber(DayNumber(date.year, date.month, date.day));
  return static_cast<double>(Real48::Store(stored));
}

constexpr double ScaledPhase(Date date) {
  const Extended scaled = ScaledPhaseBeforeStore(DayNumber(date.year, date.month, date.day));
  return static_cast<double>(Real48::Store(scaled));
}

}  // namespace lunar
