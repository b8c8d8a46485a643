// The 6-byte real, the storage format of every real value of the lunar arithmetic.
//
//   byte 0      exponent biased by 129; 0 stands for the value zero
//   bytes 1..5  39-bit fraction below an implicit leading 1, least significant byte first
//   top bit of byte 5: sign
//
// value = (-1)^sign × (1 + fraction / 2^39) × 2^(exponent − 129): 40 significant bits.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "Extended.h"

namespace lunar {

static_assert(std::numeric_limits<double>::is_iec559, "the exact conversion builds IEEE doubles");

// Raised when a value too large for the 6-byte format is stored.
class FloatOverflow : public std::overflow_error {
 public:
  FloatOverflow() : std::overflow_error("Floating point overflow") {}
};

class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real48() = default;  // zero

  // Stores a working-precision value: its 40 most significant bits, rounded by the next
  // lower bit half away from zero. A biased exponent of 0 or less (after rounding) stores
  // zero; above 255 throws FloatOverflow.
  static constexpr Real48 Store(const Extended& value);

  // Exact.
  constexpr Extended Load() const;

  static constexpr Real48 FromBytes(const Bytes& bytes) { return Real48(bytes); }
  constexpr const Bytes& bytes() const { return bytes_; }

  // Exact: 40 significant bits and exponents of ±2^128 fit a double.
  constexpr explicit operator double() const;

  // By value (every stored zero equals every other).
  friend constexpr std::partial_ordering operator<=>(const Real48& a, const Real48& b) {
    return static_cast<double>(a) <=> static_cast<double>(b);
  }
  friend constexpr bool operator==(const Real48& a, const Real48& b) {
    return static_cast<double>(a) == static_cast<double>(b);
  }

 private:
  static constexpr int kBias = 129;
  static constexpr int kFractionBits = 39;
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

  constexpr explicit Real48(const Bytes& bytes) : bytes_(bytes) {}

  constexpr std::uint64_t Fraction() const;  // [0, 2^39)
  constexpr bool Negative() const { return (bytes_[5] & 0x80u) != 0; }

  Bytes bytes_{};
};

constexpr Real48 Real48::Store(const Extended& value) {
  if (value.sig == 0) {
    return {};
  }
  const Extended rounded = RoundPack(value.sign, value.exp, value.sig, 0, 40, Rounding::NearMaxMag);
  const std::int32_t biased = rounded.exp + kBias;
  if (biased <= 0) {
    return {};
  }
  if (biased > 255) {
    throw FloatOverflow();
  }
  // The top bit of the 40-bit significand is implicit; the 39 below it are stored.
  const std::uint64_t fraction = (rounded.sig >> 24) & kFractionMask;
  Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 5; ++i) {
    bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  }
  if (rounded.sign) {
    bytes[5] = static_cast<std::uint8_t>(bytes[5] | 0x80u);
  }
  return Real48(bytes);
}

constexpr std::uint64_t Real48::Fraction() const {
  std::uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) {
    fraction = (fraction << 8) | bytes_[1 + i];
  }
  return fraction & kFractionMask;
}

constexpr Extended Real48::Load() const {
  if (bytes_[0] == 0) {
    return {};
  }
  return {Negative(), bytes_[0] - kBias,
          (std::uint64_t{1} << 63) | (Fraction() << (63 - kFractionBits))};
}

constexpr Real48::operator double() const {
  if (bytes_[0] == 0) {
    return 0.0;
  }
  // Rebiased from 129 to 1023, the 39 fraction bits at the top of double's 52.
  const std::uint64_t sign = Negative() ? std::uint64_t{1} << 63 : 0;
  const std::uint64_t exponent = std::uint64_t{bytes_[0]} + (1023 - kBias);
  return std::bit_cast<double>(sign | (exponent << 52) | (Fraction() << (52 - kFractionBits)));
}

}  // namespace lunar
