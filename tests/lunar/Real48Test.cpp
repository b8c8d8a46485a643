/*
 * Checks a six-byte floating-point format bit by bit. Extended values, made of a sign, an exponent
 * and a 64-bit significand, go through Real48::Store, and the resulting bytes are compared with
 * literals. FromBytes and Load cover the way back, starting from chosen bytes. The cases keep to
 * the edges: ties in rounding, carries into the exponent, both ends of the exponent range, and
 * zero. The tests share only the bit constants and the two case structs.
 */
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Extended.h"
#include "Real48.h"
#include "lunar.h"

namespace {

using lunar::Extended;
using lunar::Real48;
using Bytes = Real48::Bytes;

// The leading significand bit is explicit in Extended, so {false, e, kTop} is exactly 2^e.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// Shifted left by 24 it is the largest significand that fits in 40 bits; unshifted, it rounds up
// and carries into the exponent.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kHalfBit = std::uint64_t{1} << 23;  // just below the 40 stored bits

static_assert(sizeof(Real48) == 6);
static_assert(Real48::Store(lunar::ExtendedFromInt32(1)).bytes() == Bytes{0x81, 0, 0, 0, 0, 0});

struct Layout {
  const char* what;
  Real48 value;
  Bytes bytes;
  double asDouble;
};

// Bytes worked out from the format's definition by hand and with rational arithmetic.
TEST(Real48, ByteLayoutOfKnownValues) {
  // The first byte is the exponent plus 129, the next four hold the fraction from its low end, and
  // the last has the sign in its top bit. For 3425 = 2^11 × 1.67236328125, the exponent byte is 11
  // + 129 = 0x8C. The fraction times 128 is 86.0625, giving 0x56 in the last byte and 0.0625 × 256
  // = 0x10 in the one before it.
  const Layout cases[] = {
      {"0", Real48::Store(Extended{}), {0, 0, 0, 0, 0, 0}, 0.0},
      {"1", Real48::Store(lunar::ExtendedFromInt32(1)), {0x81, 0, 0, 0, 0, 0}, 1.0},
      {"-1", Real48::Store(lunar::ExtendedFromInt32(-1)), {0x81, 0, 0, 0, 0, 0x80}, -1.0},
      {"0.5", Real48::Store(Extended{false, -1, kTop}), {0x80, 0, 0, 0, 0, 0}, 0.5},
      {"3425", Real48::Store(lunar::ExtendedFromInt32(3425)), {0x8C, 0, 0, 0, 0x10, 0x56}, 3425.0},
      {"10000",
       Real48::Store(lunar::ExtendedFromInt32(10000)),
       {0x8E, 0, 0, 0, 0x40, 0x1C},
       10000.0},
      {"PhaseValue of 1 January 2000",
       Real48::Store(lunar::LoadedPhaseOfDayNumber(2451545)),
       {0x7F, 0x00, 0x00, 0x60, 0x65, 0x2F},
       1436844.0 / 4194304.0},
      {"ScaledPhase of 1 January 2000",
       Real48::Store(lunar::ScaledPhaseBeforeStore(2451545)),
       {0x8C, 0x00, 0xB0, 0x3F, 0x1B, 0x56},
       3425.7030487060546875},
      {"ScaledPhase of 1 January 1600",
       Real48::Store(lunar::ScaledPhaseBeforeStore(2305448)),
       {0x8E, 0x00, 0x57, 0x51, 0x1A, 0x17},
       9670.579433441162109375},
      {"smallest", Real48::Store(Extended{false, -128, kTop}), {0x01, 0, 0, 0, 0, 0}, 0x1p-128},
      {"largest",
       Real48::Store(Extended{false, 126, kAllOnes << 24}),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
       0x1.FFFFFFFFFEp126},
  };
  for (const Layout& c : cases) {
    EXPECT_EQ(c.value.bytes(), c.bytes) << c.what;
    // Exact equality is right here: 40 significant bits fit in a double's 53, and the exponents
    // are well within its range.
    EXPECT_EQ(static_cast<double>(c.value), c.asDouble) << c.what;
  }
}

struct Stored {
  const char* what;
  Extended value;
  Bytes bytes;
};

TEST(Real48, StoreRoundsHalfAwayFromZero) {
  // In the first case the kept bits are even, so rounding to even would leave the last bit 0 where
  // 1 is expected. In the negative carry, 41 ones at exponent 3 round up to 2^4, hence 4 + 129 =
  // 0x85 with only the sign bit in the last byte.
  const Stored cases[] = {
      {"exactly half of the last bit rounds up, not to even",
       {false, 0, kTop | kHalfBit},
       {0x81, 0x01, 0, 0, 0, 0}},
      {"half with an odd last bit rounds up",
       {false, 0, kTop | (kHalfBit << 1) | kHalfBit},
       {0x81, 0x02, 0, 0, 0, 0}},
      {"just below half rounds down", {false, 0, kTop | (kHalfBit - 1)}, {0x81, 0, 0, 0, 0, 0}},
      {"negative half grows the magnitude",
       {true, 0, kTop | kHalfBit},
       {0x81, 0x01, 0, 0, 0, 0x80}},
      {"40 ones below half stay", {false, 0, kAllOnes << 24}, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"carry out of the significand grows the exponent",
       {false, 0, kAllOnes},
       {0x82, 0, 0, 0, 0, 0}},
      {"negative carry", {true, 3, (kAllOnes << 23)}, {0x85, 0, 0, 0, 0, 0x80}},
  };
  for (const Stored& c : cases) {
    EXPECT_EQ(Real48::Store(c.value).bytes(), c.bytes) << c.what;
  }
}

TEST(Real48, TooSmallExponentStoresZero) {
  // Exponent -129 gives the biased value 0, which is reserved for zero, so all six bytes are
  // cleared and the sign is lost as well.
  const Stored cases[] = {
      {"biased exponent 0", {false, -129, kTop}, {0, 0, 0, 0, 0, 0}},
      {"biased exponent 0, negative", {true, -129, kAllOnes << 24}, {0, 0, 0, 0, 0, 0}},
      {"far below", {false, -1000, kTop}, {0, 0, 0, 0, 0, 0}},
      {"biased exponent 1 stays", {false, -128, kTop | kHalfBit}, {0x01, 0x01, 0, 0, 0, 0}},
      // Rounding comes first: the carry lifts the exponent into range.
      {"carry from biased exponent 0 into 1", {false, -129, kAllOnes}, {0x01, 0, 0, 0, 0, 0}},
  };
  for (const Stored& c : cases) {
    EXPECT_EQ(Real48::Store(c.value).bytes(), c.bytes) << c.what;
  }
}

TEST(Real48, TooLargeExponentIsAnOverflowError) {
  // 127 + 129 = 256 no longer fits in the exponent byte.
  EXPECT_THROW(Real48::Store(Extended{false, 127, kTop}), lunar::FloatOverflow);
  EXPECT_THROW(Real48::Store(Extended{true, 127, kTop}), lunar::FloatOverflow);
  // The error must also be catchable as the standard overflow type.
  EXPECT_THROW(Real48::Store(Extended{false, 5000, kTop}), std::overflow_error);
  // Biased 255 rounding up to 256.
  EXPECT_THROW(Real48::Store(Extended{false, 126, kAllOnes}), lunar::FloatOverflow);
  // The same exponent passes when the dropped bits are just under half: nothing is rounded up, and
  // the largest value remains.
  EXPECT_NO_THROW(Real48::Store(Extended{false, 126, (kAllOnes << 24) | (kHalfBit - 1)}));
}

TEST(Real48, LoadIsExact) {
  const Bytes cases[] = {
      {0x81, 0, 0, 0, 0, 0},
      {0x81, 0x01, 0, 0, 0, 0x80},
      {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0x8E, 0x00, 0x57, 0x51, 0x1A, 0x17},
      {0x7F, 0x12, 0x34, 0x56, 0x78, 0x9A},
  };
  // No case has exponent byte 0, because such bytes load as plain zero and would not come back
  // unchanged.
  for (const Bytes& bytes : cases) {
    const Real48 value = Real48::FromBytes(bytes);
    const Extended loaded = value.Load();
    EXPECT_EQ(Real48::Store(loaded).bytes(), bytes);
    EXPECT_EQ(loaded.sig & ((std::uint64_t{1} << 24) - 1), 0u) << "only 40 bits come back";
    // The leading 1 is not stored, its place being taken by the sign, so Load has to put it back.
    EXPECT_EQ(loaded.sig >> 63, 1u);
  }
  const Extended value = Real48::FromBytes({0x7F, 0x12, 0x34, 0x56, 0x78, 0x9A}).Load();
  // 0x7F - 129 = -2. The top bit of 0x9A is the sign and leaves 0x1A, followed by the other
  // fraction bytes in reverse order.
  EXPECT_EQ(value, (Extended{true, -2, kTop | (std::uint64_t{0x1A'7856'3412} << 24)}));
}

TEST(Real48, ExponentZeroIsZeroWhateverTheFraction) {
  const Real48 odd = Real48::FromBytes({0, 0x12, 0x34, 0x56, 0x78, 0x9A});
  EXPECT_EQ(odd.Load(), Extended{});
  EXPECT_EQ(static_cast<double>(odd), 0.0);
  // Equality treats both as zero, although the fraction bytes given to one of them are not.
  EXPECT_EQ(odd, Real48{});
}

TEST(Real48, ComparesByValue) {
  const Real48 a = Real48::Store(lunar::ScaledPhaseBeforeStore(lunar::DayNumber(2657, 7, 17)));
  const Real48 b = Real48::Store(lunar::ScaledPhaseBeforeStore(lunar::DayNumber(2657, 7, 18)));
  const Real48 c = Real48::Store(lunar::ScaledPhaseBeforeStore(lunar::DayNumber(2000, 1, 1)));
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(c < a);
  EXPECT_FALSE(a < b);
  // Comparing raw bytes would put -1 above zero, since its exponent byte is the larger.
  EXPECT_TRUE(Real48::FromBytes({0x81, 0, 0, 0, 0, 0x80}) < Real48{});
  // 1 against the largest value below 1: the exponent decides before the fraction, which is all
  // ones on the smaller side.
  EXPECT_TRUE(Real48::FromBytes({0x81, 0, 0, 0, 0, 0}) >
              Real48::FromBytes({0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
}

}  // namespace
