// The integer arithmetic against the same steps done by the hardware: bit for bit in
// long double where that is the x87 80-bit format, and within the documented distance in
// plain double everywhere.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "PhaseRules.h"
#include "TestCalendar.h"
#include "lunar.h"

namespace {

using lunar::Date;

constexpr bool kX87LongDouble = std::numeric_limits<long double>::digits == 64;

Date NextDay(Date date) {
  return {static_cast<std::uint16_t>(date.day + 1), date.month, date.year};
}

// The 6-byte store in long double: 40 significant bits, the next bit rounding half away
// from zero. The exponent never leaves the format's range for these dates.
long double Store48(long double v) {
  if (v == 0) {
    return 0;
  }
  int e = 0;
  const long double scaled = std::ldexp(std::frexp(std::fabs(v), &e), 40);  // [2^39, 2^40)
  long double kept = std::trunc(scaled);
  if (scaled - kept >= 0.5L) {
    kept += 1;
  }
  const long double magnitude = std::ldexp(kept, e - 40);
  return v < 0 ? -magnitude : magnitude;
}

struct Phase {
  long double value;
  long double scaled;
};

// 1 / 29.53058 rounded once to 64 significant bits (4.867L is rounded once by the
// compiler already).
constexpr long double kLunationsPerDay = 0x8AB4241C030BEFB3p-68L;

Phase X87Phase(Date date) {
  const long double n = lunar::DayNumber(date.year, date.month, date.day);
  const long double x = Store48((n + 4.867L) * kLunationsPerDay);
  const long double f = x - std::trunc(x);
  const long double g = Store48(2 * f - 1);
  const long double value = Store48(std::fabs(g));
  return {value, Store48(value * 10000)};
}

TEST(CrossCheck, X87LongDoubleBitForBit) {
  if (!kX87LongDouble) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here";
  }
  ASSERT_EQ(4.867L, 0x9BBE76C8B4395810p-61L);
  ASSERT_EQ(kLunationsPerDay, std::ldexp(static_cast<long double>(lunar::kLunationsPerDay.sig),
                                         lunar::kLunationsPerDay.exp - 63));
  int days = 0;
  lunar_test::ForEachDay([&](Date date) {
    const Phase phase = X87Phase(date);
    const Phase next = X87Phase(NextDay(date));
    // A long double of 40 significant bits converts to double exactly.
    ASSERT_EQ(static_cast<double>(phase.value), lunar::PhaseValue(date))
        << date.year << "-" << date.month << "-" << date.day;
    ASSERT_EQ(static_cast<double>(phase.scaled), lunar::ScaledPhase(date))
        << date.year << "-" << date.month << "-" << date.day;
    ASSERT_EQ(lunar::PictureIndexOfValues(static_cast<double>(phase.scaled),
                                          static_cast<double>(next.scaled)),
              lunar::PictureIndexOfDate(date))
        << date.year << "-" << date.month << "-" << date.day;
    ++days;
  });
  EXPECT_EQ(days, lunar_test::kDaysOfSweep);
}

// Plain double without the 6-byte stores.
double DoublePhase(Date date) {
  const double x = (lunar::DayNumber(date.year, date.month, date.day) + 4.867) * (1 / 29.53058);
  return std::fabs(2 * (x - std::trunc(x)) - 1);
}

// The last bits differ, but no phase decision of 1600–3600 does.
TEST(CrossCheck, PlainDoubleChangesNoDecision) {
  double widest = 0;
  lunar_test::ForEachDay([&](Date date) {
    const double value = DoublePhase(date);
    widest = std::max(widest, std::fabs(value - lunar::PhaseValue(date)));
    ASSERT_EQ(lunar::PictureIndexOfValues(value * 10000, DoublePhase(NextDay(date)) * 10000),
              lunar::PictureIndexOfDate(date))
        << date.year << "-" << date.month << "-" << date.day;
  });
  EXPECT_LE(widest, 1.2e-7);
  lunar_test::ForEachMonth([&](std::uint16_t year, std::uint16_t month) {
    std::vector<double> values;
    for (int day = 1; day <= lunar::MonthLength(year, month); ++day) {
      values.push_back(DoublePhase({static_cast<std::uint16_t>(day), month, year}) * 10000);
    }
    ASSERT_EQ(lunar::PhaseDaysOfValues(values), lunar::PrincipalPhaseDays(year, month))
        << year << "-" << month;
  });
}

}  // namespace
