// Working precision: the 80-bit extended format (64-bit significand, round to nearest,
// ties to even), done on integers. long double is 80-bit only on x86 (64-bit with MSVC
// and on ARM), and the results must be the same bits on every compiler and CPU, so the
// few operations the phase needs are written out on the significand.
//
// Only finite values occur: sums and products of day numbers, small constants and
// loaded 6-byte reals, which stay far inside the format's exponent range. So the
// exponent is kept unbounded and there are no infinities, NaNs or subnormals.
//
// The operations are marked always_inline: each is a handful of integer instructions,
// and one phase computation inlined whole runs about a quarter faster than with the
// calls compilers otherwise leave in (measured on the sweep over every day).
#pragma once

#include <bit>
#include <cstdint>

namespace lunar {

// value = (-1)^sign × sig × 2^(exp − 63). sig has its top bit set; zero is sig == 0
// (with sign false and exp 0, so that equal values compare equal).
struct Extended {
  bool sign = false;
  std::int32_t exp = 0;
  std::uint64_t sig = 0;

  friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

// NearEven is the working precision's mode; NearMaxMag (half away from zero) is the
// 6-byte store's.
enum class Rounding { NearEven, NearMaxMag };

struct Uint128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
};

// A significand with the bits below it: extra's top bit is the half bit, and any bits
// shifted past extra are jammed into its lowest bit, so ties are told apart exactly.
struct Sig64Extra {
  std::uint64_t sig = 0;
  std::uint64_t extra = 0;
};

// The full product of two 64-bit integers from four 32 × 32-bit products, for targets
// without a 128-bit integer type (the 32-bit Windows program).
[[gnu::always_inline]] constexpr Uint128 mul64To128By32(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFF'FFFFu;
  const std::uint64_t aLo = a & kLow32, aHi = a >> 32;
  const std::uint64_t bLo = b & kLow32, bHi = b >> 32;
  const std::uint64_t lowLow = aLo * bLo;
  const std::uint64_t lowHigh = aLo * bHi;
  const std::uint64_t highLow = aHi * bLo;
  const std::uint64_t highHigh = aHi * bHi;
  // The three terms of weight 2^32: each below 2^32, so their sum is below 3 × 2^32.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLow32) + (highLow & kLow32);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & kLow32)};
}

// The full product of two 64-bit integers. Both paths are exact, so the bits are the
// same; where the compiler has a 128-bit type the product is one instruction, which
// takes about a quarter off ScaledPhase.
[[gnu::always_inline]] constexpr Uint128 mul64To128(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Native128 = unsigned __int128;
  const Native128 product = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return mul64To128By32(a, b);
#endif
}

// a shifted right by dist bits; what falls off goes into extra, and what falls past
// extra too is only remembered as not zero (jammed into extra's bit 0). A difference
// may still shift extra's top bit back into the significand, so extra keeps all 64.
[[gnu::always_inline]] constexpr Sig64Extra shiftRightJam64Extra(std::uint64_t a,
                                                                 std::uint32_t dist) {
  if (dist == 0) {
    return {a, 0};
  }
  if (dist < 64) {
    return {a >> dist, a << (64 - dist)};
  }
  if (dist == 64) {
    return {0, a};
  }
  if (dist < 128) {
    const bool lost = (a << (128 - dist)) != 0;
    return {0, (a >> (dist - 64)) | (lost ? 1u : 0u)};
  }
  return {0, a != 0 ? 1u : 0u};
}

// The one place where results are rounded. sig must have its top bit set, or sig and
// extra must both be zero. Rounds to `precision` (1..64) significant bits in `mode`; a
// carry out of the significand grows the exponent by one.
[[gnu::always_inline]] constexpr Extended RoundPack(bool sign, std::int32_t exp, std::uint64_t sig,
                                                    std::uint64_t extra, int precision,
                                                    Rounding mode) {
  if (sig == 0) {
    return {};
  }
  const int dropped = 64 - precision;  // [0, 63] significand bits that go
  // The dropped bits from the half bit down, everything below them jammed into bit 0.
  const std::uint64_t rest =
      dropped == 0 ? extra : (sig << (64 - dropped)) | (extra != 0 ? 1u : 0u);
  std::uint64_t kept = sig >> dropped;  // [2^(precision − 1), 2^precision)
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  // Rounding up or not is as good as random, so it is added, not branched on.
  const bool roundUp = mode == Rounding::NearEven
                           ? (rest > kHalf) | ((rest == kHalf) & ((kept & 1) != 0))
                           : rest >= kHalf;
  kept += roundUp ? 1u : 0u;
  const std::uint64_t carried = precision == 64 ? 0 : std::uint64_t{1} << precision;
  if (kept == carried) {
    kept = std::uint64_t{1} << (precision - 1);
    ++exp;
  }
  return {sign, exp, kept << dropped};
}

// Normalizes a 128-bit significand (hi:lo, not both zero) whose top bit would stand at
// exponent exp, then rounds it at working precision.
[[gnu::always_inline]] constexpr Extended NormRoundPackExtended(bool sign, std::int32_t exp,
                                                                std::uint64_t hi,
                                                                std::uint64_t lo) {
  if (hi == 0) {
    hi = lo;
    lo = 0;
    exp -= 64;
  }
  const int shift = std::countl_zero(hi);  // [0, 63]
  if (shift != 0) {
    hi = (hi << shift) | (lo >> (64 - shift));
    lo <<= shift;
    exp -= shift;
  }
  return RoundPack(sign, exp, hi, lo, 64, Rounding::NearEven);
}

// Exact: every 32-bit integer fits the 64-bit significand.
[[gnu::always_inline]] constexpr Extended ExtendedFromInt32(std::int32_t n) {
  if (n == 0) {
    return {};
  }
  const std::uint32_t magnitude =
      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  const int shift = std::countl_zero(std::uint64_t{magnitude});  // [32, 63]
  return {n < 0, 63 - shift, std::uint64_t{magnitude} << shift};
}

// The working-precision value nearest to num / den, by long division far enough to
// decide the rounding. Preconditions: 0 < num < 2^32 and 0 < den < 2^32.
constexpr Extended NearestExtendedOfQuotient(std::uint64_t num, std::uint64_t den) {
  std::int32_t exp = 0;
  std::uint64_t rem = num;
  std::uint64_t divisor = den;
  while (rem >= 2 * divisor) {
    divisor <<= 1;
    ++exp;
  }
  while (rem < divisor) {
    rem <<= 1;
    --exp;
  }
  // Now divisor ≤ rem < 2 × divisor < 2^34: num / den = (rem / divisor) × 2^exp.
  Sig64Extra quotient;
  for (int bit = 0; bit < 128; ++bit) {
    const bool one = rem >= divisor;
    if (one) {
      rem -= divisor;
    }
    rem <<= 1;
    const std::uint64_t carry = quotient.extra >> 63;
    quotient.extra = (quotient.extra << 1) | (one ? 1u : 0u);
    quotient.sig = (quotient.sig << 1) | carry;
  }
  quotient.extra |= rem != 0 ? 1u : 0u;
  return RoundPack(false, exp, quotient.sig, quotient.extra, 64, Rounding::NearEven);
}

[[gnu::always_inline]] constexpr Extended NegateExtended(Extended a) {
  if (a.sig != 0) {
    a.sign = !a.sign;
  }
  return a;
}

[[gnu::always_inline]] constexpr Extended AbsExtended(Extended a) {
  a.sign = false;
  return a;
}

// Int(a): truncation toward zero, exact.
[[gnu::always_inline]] constexpr Extended IntExtended(Extended a) {
  if (a.sig == 0 || a.exp >= 63) {
    return a;
  }
  if (a.exp < 0) {
    return {};
  }
  const int fractionBits = 63 - a.exp;  // [1, 63]
  return {a.sign, a.exp, a.sig & (~std::uint64_t{0} << fractionBits)};
}

// a − Int(a), the fraction with the sign of a: exact, so it needs no rounding.
[[gnu::always_inline]] constexpr Extended FracExtended(Extended a) {
  if (a.sig == 0 || a.exp < 0) {
    return a;
  }
  if (a.exp >= 63) {
    return {};
  }
  const std::uint64_t fraction = a.sig & ~(~std::uint64_t{0} << (63 - a.exp));
  if (fraction == 0) {
    return {};
  }
  const int shift = std::countl_zero(fraction);  // [1, 63]
  return {a.sign, a.exp - shift, fraction << shift};
}

// a × 2^k: exact, as multiplying by a power of two is.
[[gnu::always_inline]] constexpr Extended ScaleExtended(Extended a, std::int32_t k) {
  if (a.sig != 0) {
    a.exp += k;
  }
  return a;
}

// |a| + |b| with the given sign; a and b non-zero.
[[gnu::always_inline]] constexpr Extended AddMagsExtended(Extended a, Extended b, bool sign) {
  if (a.exp < b.exp) {
    const Extended larger = b;
    b = a;
    a = larger;
  }
  const Sig64Extra aligned = shiftRightJam64Extra(b.sig, static_cast<std::uint32_t>(a.exp - b.exp));
  std::uint64_t sum = a.sig + aligned.sig;
  std::uint64_t extra = aligned.extra;
  std::int32_t exp = a.exp;
  if (sum < a.sig) {
    // Carry out of the significand: shift the 65-bit sum right by one, keeping what
    // falls off (the sticky bit stays at bit 0).
    extra = (sum << 63) | (extra >> 1) | (extra & 1);
    sum = (sum >> 1) | (std::uint64_t{1} << 63);
    ++exp;
  }
  return RoundPack(sign, exp, sum, extra, 64, Rounding::NearEven);
}

// |a| − |b|, signed as a is for |a| > |b|; a and b non-zero.
[[gnu::always_inline]] constexpr Extended SubMagsExtended(Extended a, Extended b) {
  const bool aLarger = a.exp > b.exp || (a.exp == b.exp && a.sig > b.sig);
  if (a.exp == b.exp && a.sig == b.sig) {
    return {};
  }
  const Extended larger = aLarger ? a : b;
  const Extended smaller = aLarger ? b : a;
  const bool sign = aLarger ? a.sign : !a.sign;
  const Sig64Extra aligned =
      shiftRightJam64Extra(smaller.sig, static_cast<std::uint32_t>(larger.exp - smaller.exp));
  // (larger.sig : 0) − (aligned.sig : aligned.extra) as one 128-bit subtraction.
  const std::uint64_t lo = 0 - aligned.extra;
  const std::uint64_t borrow = aligned.extra != 0 ? 1u : 0u;
  const std::uint64_t hi = larger.sig - aligned.sig - borrow;
  return NormRoundPackExtended(sign, larger.exp, hi, lo);
}

[[gnu::always_inline]] constexpr Extended AddExtended(Extended a, Extended b) {
  if (a.sig == 0) {
    return b;
  }
  if (b.sig == 0) {
    return a;
  }
  return a.sign == b.sign ? AddMagsExtended(a, b, a.sign) : SubMagsExtended(a, b);
}

[[gnu::always_inline]] constexpr Extended SubExtended(Extended a, Extended b) {
  if (b.sig == 0) {
    return a;
  }
  if (a.sig == 0) {
    return NegateExtended(b);
  }
  return a.sign == b.sign ? SubMagsExtended(a, b) : AddMagsExtended(a, b, a.sign);
}

[[gnu::always_inline]] constexpr Extended MulExtended(Extended a, Extended b) {
  if (a.sig == 0 || b.sig == 0) {
    return {};
  }
  // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128): it is
  // normalized by a shift of one bit or none, done without a branch because which one
  // it is follows the data.
  const Uint128 product = mul64To128(a.sig, b.sig);
  const int shift = static_cast<int>(1 - (product.hi >> 63));  // [0, 1]
  const std::uint64_t hi =
      (product.hi << shift) | ((product.lo >> 63) & static_cast<std::uint64_t>(shift));
  const std::uint64_t lo = product.lo << shift;
  return RoundPack(a.sign != b.sign, a.exp + b.exp + 1 - shift, hi, lo, 64, Rounding::NearEven);
}

}  // namespace lunar
