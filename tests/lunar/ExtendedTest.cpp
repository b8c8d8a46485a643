/*
 * Checks the software floating point behind the lunar arithmetic, whose values hold a sign, an
 * exponent and a 64-bit significand and stand for sig × 2^(exp - 63). It starts with the pieces
 * the operations rest on: quotients, the 128-bit product and rounding. Tables worked out by hand
 * then cover sums, products, integer and fraction parts and conversion from integers, with ties,
 * carries and cancellation picked out. Last, random operands go through both the software and the
 * processor's x87 arithmetic, and the results must agree exactly.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Extended.h"
#include "PhaseValue.h"

namespace {

using lunar::Extended;
using lunar::Rounding;

// The leading bit of a significand, set in every nonzero value here; alone it is the significand
// of a power of two.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Exact values found with rational arithmetic: 4.867 = 1.21675 × 2^2 and
// 1 / 29.53058 = 1.0836224686... × 2^-5, each rounded to 64 significant bits.
static_assert(lunar::kFullMoonOffset == Extended{false, 2, 0x9BBE'76C8'B439'5810u});
static_assert(lunar::kLunationsPerDay == Extended{false, -5, 0x8AB4'241C'030B'EFB3u});

struct Quotient {
  std::uint64_t num, den;
  Extended nearest;
};

TEST(Extended, NearestValueOfAQuotient) {
  // 1/3 is 1.333... × 2^-2 with the bits 1010... repeating: bit 65 is a 1 with more ones below, so
  // the last digit A becomes B. For 1/7 the bits repeat 100 and bit 65 is 0, so the 9 stays. The
  // last two rows tie the stored constants to their decimal definitions, written as ratios of
  // whole numbers.
  const Quotient cases[] = {
      {1, 3, {false, -2, 0xAAAA'AAAA'AAAA'AAABu}},  // rounds up
      {2, 3, {false, -1, 0xAAAA'AAAA'AAAA'AAABu}}, {1, 10, {false, -4, 0xCCCC'CCCC'CCCC'CCCDu}},
      {3, 1, {false, 1, 0xC000'0000'0000'0000u}},   // exact
      {1, 7, {false, -3, 0x9249'2492'4924'9249u}},  // rounds down
      {4867, 1000, lunar::kFullMoonOffset},        {100000, 2953058, lunar::kLunationsPerDay},
  };
  for (const Quotient& c : cases) {
    EXPECT_EQ(lunar::NearestExtendedOfQuotient(c.num, c.den), c.nearest) << c.num << "/" << c.den;
  }
}

TEST(Extended, Mul64To128) {
  struct Case {
    std::uint64_t a, b;
    lunar::Uint128 product;
  };
  // The product is hi × 2^64 + lo. The largest one, (2^64 - 1)^2 = 2^128 - 2^65 + 1, gives hi =
  // 2^64 - 2 and lo = 1; 2^32 × 2^32 is just large enough to leave lo empty.
  const Case cases[] = {
      {0, kAllOnes, {0, 0}},
      {kAllOnes, kAllOnes, {kAllOnes - 1, 1}},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
      {0xFFFF'FFFFu, 0xFFFF'FFFFu, {0, 0xFFFF'FFFE'0000'0001u}},
      {kTop, 2, {1, 0}},
      {0x1234'5678'9ABC'DEF0u,
       0x0FED'CBA9'8765'4321u,
       {0x0121'FA00'AD77'D742u, 0x2236'D88F'E561'8CF0u}},
  };
  // Both the product in 32-bit pieces and the one the build uses.
  for (const Case& c : cases) {
    for (const lunar::Uint128 p : {lunar::mul64To128(c.a, c.b), lunar::mul64To128By32(c.a, c.b)}) {
      EXPECT_EQ(p.hi, c.product.hi) << std::hex << c.a << " * " << c.b;
      EXPECT_EQ(p.lo, c.product.lo) << std::hex << c.a << " * " << c.b;
    }
  }
}

struct Rounded {
  // Read as one 128-bit significand: the top bit of extra is worth half of the last bit of sig, so
  // kTop there is an exact half at 64 bits.
  std::uint64_t sig, extra;
  int precision;
  Rounding mode;
  Extended result;  // from exponent 0
};

TEST(Extended, RoundPackHalfAndCarry) {
  // Rounding up a significand of all ones carries out of the top, so the result is kTop with the
  // exponent one higher. At 40 bits the last kept bit is 2^24 and its half 2^23. The row with 2^23
  // - 1 and all ones in extra lies just under that half: rounding to 64 bits first would lift it
  // to the half and then wrongly up, so the rounding must be done in one step.
  const Rounded cases[] = {
      // At 64 bits, to nearest even: an exact half goes to the even neighbour.
      {kTop | 1, kTop, 64, Rounding::NearEven, {false, 0, kTop | 2}},
      {kTop | 2, kTop, 64, Rounding::NearEven, {false, 0, kTop | 2}},
      {kTop | 2, kTop | 1, 64, Rounding::NearEven, {false, 0, kTop | 3}},
      {kTop | 2, kTop - 1, 64, Rounding::NearEven, {false, 0, kTop | 2}},
      {kAllOnes, kTop, 64, Rounding::NearEven, {false, 1, kTop}},
      // At 40 bits, half away from zero: the bit below the 40 decides alone.
      {kTop | (std::uint64_t{1} << 23),
       0,
       40,
       Rounding::NearMaxMag,
       {false, 0, kTop | (std::uint64_t{1} << 24)}},
      {kTop | ((std::uint64_t{1} << 23) - 1), kAllOnes, 40, Rounding::NearMaxMag, {false, 0, kTop}},
      {kAllOnes, 0, 40, Rounding::NearMaxMag, {false, 1, kTop}},
      // The same half at 40 bits to nearest even stays on the even side.
      {kTop | (std::uint64_t{1} << 23), 0, 40, Rounding::NearEven, {false, 0, kTop}},
  };
  for (const Rounded& c : cases) {
    EXPECT_EQ(lunar::RoundPack(false, 0, c.sig, c.extra, c.precision, c.mode), c.result)
        << std::hex << c.sig << " " << c.extra << " at " << std::dec << c.precision;
  }
}

constexpr Extended One() {
  return {false, 0, kTop};
}
// 2^e × (1 + fraction / 2^63)
constexpr Extended Value(int e, std::uint64_t fraction, bool sign = false) {
  // The fraction must stay below kTop. kTop >> 1 adds a half and kTop >> 2 a quarter: Value(1,
  // kTop >> 1) is 2 × 1.5 = 3, Value(2, kTop >> 2) is 4 × 1.25 = 5.
  return {sign, e, kTop | fraction};
}

struct Operation {
  const char* what;
  Extended result, expected;
};

TEST(Extended, SumsDifferencesProducts) {
  using lunar::AddExtended;
  using lunar::MulExtended;
  using lunar::SubExtended;
  // Just above 1 neighbours lie 2^-63 apart, just below it 2^-64. So 2^-64 is a tie when added to
  // 1, while 2^-65 is the tie when subtracted; 3 × 2^-66 is three quarters of the lower step and
  // moves the result to 1 - 2^-64. An exact zero is expected as the default Extended{}.
  const Operation cases[] = {
      {"1 + 1", AddExtended(One(), One()), Value(1, 0)},
      {"(2^64 - 1) + 0.5 ties up to even 2^64", AddExtended({false, 63, kAllOnes}, Value(-1, 0)),
       Value(64, 0)},
      {"(2^64 - 2) + 0.5 ties down to even",
       AddExtended({false, 63, kAllOnes - 1}, Value(-1, 0)),
       {false, 63, kAllOnes - 1}},
      {"1 + 2^-64 ties down to 1", AddExtended(One(), Value(-64, 0)), One()},
      {"(1 + 2^-63) + 2^-64 ties up", AddExtended(Value(0, 1), Value(-64, 0)), Value(0, 2)},
      {"1 + 2^-200 keeps 1", AddExtended(One(), Value(-200, 0)), One()},
      {"1 + (-1) is zero", AddExtended(One(), Value(0, 0, true)), Extended{}},
      {"2 - 1", SubExtended(Value(1, 0), One()), One()},
      {"1 - 2 is negative", SubExtended(One(), Value(1, 0)), Value(0, 0, true)},
      {"(1 + 2^-63) - 1 cancels exactly", SubExtended(Value(0, 1), One()), Value(-63, 0)},
      {"1 - 2^-65 ties up to 1", SubExtended(One(), Value(-65, 0)), One()},
      {"1 - 3 * 2^-66 rounds to 1 - 2^-64",
       SubExtended(One(), Value(-65, std::uint64_t{1} << 62)),
       {false, -1, kAllOnes}},
      {"1 - 2^-100 rounds to 1", SubExtended(One(), Value(-100, 0)), One()},
      {"2^64 - 1 - 2^-100 rounds back",
       SubExtended({false, 63, kAllOnes}, Value(-100, 0)),
       {false, 63, kAllOnes}},
      {"3 * 5", MulExtended(Value(1, kTop >> 1), Value(2, kTop >> 2)),
       Value(3, kTop - (kTop >> 3))},
      {"-2 * 3", MulExtended(Value(1, 0, true), Value(1, kTop >> 1)), Value(2, kTop >> 1, true)},
      {"(1 + 2^-32)^2 ties down to 1 + 2^-31", MulExtended(Value(0, 1u << 31), Value(0, 1u << 31)),
       Value(0, std::uint64_t{1} << 32)},
      {"(1 + 2^-32)(1 + 3 * 2^-32) rounds up",
       MulExtended(Value(0, 1u << 31), Value(0, std::uint64_t{3} << 31)),
       Value(0, (std::uint64_t{1} << 33) + 2)},
      {"0 * 5", MulExtended(Extended{}, Value(2, kTop >> 2)), Extended{}},
  };
  for (const Operation& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
}

TEST(Extended, IntAndFractionSplitTowardZero) {
  // At exponent 62 the last significand bit is worth 0.5, so Value(62, 1) is 2^62 + 0.5 and still
  // has a fraction. From exponent 63 up a value is whole: Value(70, 1) is 2^70 + 2^7. The fraction
  // keeps the sign, so -2.5 splits into -2 and -0.5.
  const Operation cases[] = {
      {"Int(2.5)", lunar::IntExtended(Value(1, kTop >> 2)), Value(1, 0)},
      {"Int(-2.5)", lunar::IntExtended(Value(1, kTop >> 2, true)), Value(1, 0, true)},
      {"Int(0.75)", lunar::IntExtended(Value(-1, kTop >> 1)), Extended{}},
      {"Int(1)", lunar::IntExtended(One()), One()},
      {"Int(2^70 + 2^7)", lunar::IntExtended(Value(70, 1)), Value(70, 1)},
      {"Int(2^62 + 0.5)", lunar::IntExtended(Value(62, 1)), Value(62, 0)},
      {"Frac(2.5)", lunar::FracExtended(Value(1, kTop >> 2)), Value(-1, 0)},
      {"Frac(-2.5)", lunar::FracExtended(Value(1, kTop >> 2, true)), Value(-1, 0, true)},
      {"Frac(0.75)", lunar::FracExtended(Value(-1, kTop >> 1)), Value(-1, kTop >> 1)},
      {"Frac(3)", lunar::FracExtended(Value(1, kTop >> 1)), Extended{}},
      {"Frac(2^62 + 0.5)", lunar::FracExtended(Value(62, 1)), Value(-1, 0)},
      {"Frac(2^70 + 2^7)", lunar::FracExtended(Value(70, 1)), Extended{}},
      {"2 * 0.75", lunar::ScaleExtended(Value(-1, kTop >> 1), 1), Value(0, kTop >> 1)},
      {"2 * 0", lunar::ScaleExtended(Extended{}, 1), Extended{}},
  };
  for (const Operation& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.what;
  }
}

TEST(Extended, FromInt32IsExact) {
  EXPECT_EQ(lunar::ExtendedFromInt32(0), Extended{});
  EXPECT_EQ(lunar::ExtendedFromInt32(1), One());
  EXPECT_EQ(lunar::ExtendedFromInt32(-3), Value(1, kTop >> 1, true));
  // The magnitude 2^31 does not fit in an int32, so negating the argument in its own type would
  // overflow.
  EXPECT_EQ(lunar::ExtendedFromInt32(std::numeric_limits<std::int32_t>::min()), Value(31, 0, true));
  // 2451545 lies between 2^21 and 2^22; the remainder 354393 moves up by 63 - 21 = 42 places to
  // sit below the leading bit.
  EXPECT_EQ(lunar::ExtendedFromInt32(2451545), Value(21, std::uint64_t{2451545 - (1 << 21)} << 42));
}

// Where long double is the x87 format, its sums and products are the reference.
constexpr bool kX87LongDouble = std::numeric_limits<long double>::digits == 64;

// Exact only where long double keeps 64 significant bits, since the whole significand is converted
// as an integer.
long double ToLongDouble(const Extended& a) {
  const long double magnitude = std::ldexp(static_cast<long double>(a.sig), a.exp - 63);
  return a.sign ? -magnitude : magnitude;
}

Extended FromLongDouble(long double v) {
  // Negative zero comes here too, and frexp would give zero the exponent -1 instead of the default
  // form.
  if (v == 0) {
    return {};
  }
  int e = 0;
  const long double m = std::frexp(std::fabs(v), &e);  // [0.5, 1)
  // frexp's range starts at 0.5, hence e - 1: for 1 it gives m = 0.5 and e = 1, which becomes
  // exponent 0 and significand 2^63.
  return {v < 0, e - 1, static_cast<std::uint64_t>(std::ldexp(m, 64))};
}

TEST(Extended, MatchesX87OnRandomOperands) {
  if (!kX87LongDouble) {
    GTEST_SKIP() << "long double is not the x87 80-bit format here";
  }
  // The fixed seed repeats the same operands on every run, so the index in a failure message
  // identifies the pair.
  std::mt19937_64 random(20261220);
  const auto operand = [&random] {
    const std::uint64_t sig = random() | kTop;
    // Exponents from -70 to 70 give pure fractions, mixed values and whole numbers, far inside the
    // x87 range even after a product.
    const int exp = static_cast<int>(random() % 141) - 70;
    return Extended{(random() & 1) != 0, exp, sig};
  };
  for (int i = 0; i < 200000; ++i) {
    // A third of the pairs lie close together (cancellation), a third just past the
    // significand's width apart (the bits below it decide the rounding), often from a
    // power of two, where a difference loses a bit and takes one back from below.
    Extended a = operand();
    Extended b = operand();
    if (i % 3 == 0) {
      b.exp = a.exp - static_cast<int>(random() % 3);
      // The random shift leaves a difference of random length in the low bits, so the cancellation
      // ranges from slight to nearly complete.
      b.sig = a.sig ^ (random() >> (random() % 64));
      // With a shift of 0 the exclusive or can clear the leading bit, which a nonzero operand must
      // have.
      b.sig |= kTop;
    } else if (i % 3 == 1) {
      b.exp = a.exp - 60 - static_cast<int>(random() % 12);
      if (random() % 2 == 0) {
        a.sig = kTop;
      }
    }
    const long double la = ToLongDouble(a);
    const long double lb = ToLongDouble(b);
    ASSERT_EQ(lunar::AddExtended(a, b), FromLongDouble(la + lb)) << i;
    ASSERT_EQ(lunar::SubExtended(a, b), FromLongDouble(la - lb)) << i;
    ASSERT_EQ(lunar::MulExtended(a, b), FromLongDouble(la * lb)) << i;
    ASSERT_EQ(lunar::IntExtended(a), FromLongDouble(std::trunc(la))) << i;
    // The subtraction on the hardware side is exact, because the fraction's bits are already part
    // of the operand's significand.
    ASSERT_EQ(lunar::FracExtended(a), FromLongDouble(la - std::trunc(la))) << i;
  }
}

}  // namespace
