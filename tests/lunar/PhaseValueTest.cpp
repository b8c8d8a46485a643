#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "TestCalendar.h"
#include "lunar.h"

namespace {

using lunar::Date;

constexpr double kTwoTo22 = 4194304.0;

// Compile-time anchors: the first and the last day of the years 1600 to 3600, and a
// ScaledPhase to its last digit.
static_assert(lunar::PhaseValue({1, 1, 1600}) * kTwoTo22 == 4056135);
static_assert(lunar::PhaseValue({31, 12, 3600}) * kTwoTo22 == 3672187);
static_assert(lunar::ScaledPhase({1, 1, 2000}) == 3425.7030487060546875);

// The exact decimal expansion of numerator / 2^shift.
std::string ExactDecimal(std::uint64_t numerator, int shift) {
  const std::uint64_t unit = std::uint64_t{1} << shift;
  std::string text = std::to_string(numerator >> shift);
  std::uint64_t rest = numerator & (unit - 1);
  if (rest != 0) {
    text += '.';
  }
  while (rest != 0) {
    rest *= 10;
    text += static_cast<char>('0' + rest / unit);
    rest %= unit;
  }
  return text;
}

struct Worked {
  Date date;
  std::int32_t dayNumber;
  std::uint32_t k;         // PhaseValue = k / 2^22
  double phaseTo10Places;  // as printed to ten decimals
  const char* scaled;      // ScaledPhase, every digit
};

const Worked kWorked[] = {
    {{1, 1, 1600}, 2305448, 4056135, 0.9670579433, "9670.579433441162109375"},
    {{1, 1, 2000}, 2451545, 1436844, 0.3425703049, "3425.7030487060546875"},
    {{6, 1, 2000}, 2451550, 16518, 0.0039381981, "39.38198089599609375"},
    {{21, 1, 2000}, 2451565, 4144149, 0.9880421162, "9880.421161651611328125"},
    {{29, 2, 2024}, 2460370, 2755878, 0.6570525169, "6570.52516937255859375"},
    {{32, 1, 2023}, 2459977, 3047039, 0.7264707088, "7264.707088470458984375"},
    {{29, 2, 2023}, 2460005, 2612254, 0.6228098869, "6228.09886932373046875"},
    {{32, 12, 2023}, 2460311, 2738504, 0.6529102325, "6529.102325439453125"},
    {{17, 7, 2657}, 2691707, 4052271, 0.9661366940, "9661.366939544677734375"},
    {{18, 7, 2657}, 2691708, 4052271, 0.9661366940, "9661.366939544677734375"},
    {{31, 12, 3600}, 3036298, 3672187, 0.8755176067, "8755.176067352294921875"},
};

TEST(PhaseValue, WorkedValuesDigitForDigit) {
  for (const Worked& w : kWorked) {
    const Date& d = w.date;
    SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                 std::to_string(d.day));
    EXPECT_EQ(lunar::DayNumber(d.year, d.month, d.day), w.dayNumber);
    const double phase = lunar::PhaseValue(d);
    EXPECT_EQ(phase * kTwoTo22, w.k);
    EXPECT_NEAR(phase, w.phaseTo10Places, 0.5e-10);
    // 10000 × k / 2^22 is exact in a double; print every digit of it.
    const double scaled = lunar::ScaledPhase(d);
    EXPECT_EQ(ExactDecimal(static_cast<std::uint64_t>(scaled * kTwoTo22), 22), w.scaled);
  }
}

// The one pair of neighbouring days with equal values, on both sides of a full moon.
TEST(PhaseValue, EqualValuesOnBothSidesOfAFullMoon) {
  EXPECT_EQ(lunar::PhaseValue({17, 7, 2657}), lunar::PhaseValue({18, 7, 2657}));
  EXPECT_EQ(lunar::ScaledPhase({17, 7, 2657}), lunar::ScaledPhase({18, 7, 2657}));
  EXPECT_LT(lunar::ScaledPhase({16, 7, 2657}), lunar::ScaledPhase({17, 7, 2657}));
  EXPECT_GT(lunar::ScaledPhase({18, 7, 2657}), lunar::ScaledPhase({19, 7, 2657}));
}

// Every day's value is a multiple of 2^-22 in [0, 1], ScaledPhase exactly 10000 times it.
TEST(PhaseValue, SweepStaysOnTheGridAndInRange) {
  double largest = 0;
  double smallest = 10000;
  lunar_test::ForEachDay([&](Date date) {
    const double phase = lunar::PhaseValue(date);
    const double scaled = lunar::ScaledPhase(date);
    const double k = phase * kTwoTo22;
    ASSERT_EQ(k, std::floor(k)) << date.year << "-" << date.month << "-" << date.day;
    ASSERT_GE(phase, 0.0);
    ASSERT_LE(phase, 1.0);
    ASSERT_EQ(scaled, k * 10000 / kTwoTo22);
    largest = std::max(largest, scaled);
    smallest = std::min(smallest, scaled);
  });
  EXPECT_GE(largest, 9999.959);
  EXPECT_LT(largest, 9999.960);
  EXPECT_GE(smallest, 0.0476);
  EXPECT_LT(smallest, 0.0477);
}

// For any 16-bit date the stores stay inside the 6-byte range: nothing throws.
TEST(PhaseValue, NoFailureForAnySixteenBitDate) {
  const Date cases[] = {{1, 1, 1}, {31, 12, 65535}, {32, 12, 65535},
                        {1, 3, 0}, {0, 0, 0},       {65535, 65535, 65535}};
  for (const Date& d : cases) {
    EXPECT_NO_THROW({
      const double scaled = lunar::ScaledPhase(d);
      EXPECT_GE(scaled, 0.0);
      EXPECT_LE(scaled, 10000.0);
    });
  }
}

}  // namespace
