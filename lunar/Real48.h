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
#include <cstddef>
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

  // What Store followed by Load gives, without packing the bytes: the intermediate
  // stores of a computation need only the value.
  static constexpr Extended StoreLoad(const Extended& value);

  // Exact.
  constexpr Extended Load() const;

  static constexpr Real48 FromBytes(const Bytes& bytes);
  constexpr Bytes bytes() const;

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

  // The six bytes as one integer, byte i in bits 8i to 8i + 7.
  static constexpr Real48 FromPacked(std::uint64_t packed);
  constexpr std::uint64_t Packed() const;

  constexpr std::uint32_t BiasedExponent() const { return words_[0] & 0xFFu; }
  constexpr std::uint64_t Fraction() const { return (Packed() >> 8) & kFractionMask; }
  constexpr bool Negative() const { return (words_[2] & 0x8000u) != 0; }

  // Bytes 2i and 2i + 1 as the low and the high half of word i: compilers keep three
  // words in registers, where six single bytes go through memory on every return.
  std::array<std::uint16_t, 3> words_{};
};

[[gnu::always_inline]] constexpr Real48 Real48::FromPacked(std::uint64_t packed) {
  Real48 value;
  value.words_ = {static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16),
                  static_cast<std::uint16_t>(packed >> 32)};
  return value;
}

[[gnu::always_inline]] constexpr std::uint64_t Real48::Packed() const {
  return std::uint64_t{words_[0]} | (std::uint64_t{words_[1]} << 16) |
         (std::uint64_t{words_[2]} << 32);
}

constexpr Real48 Real48::FromBytes(const Bytes& bytes) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    packed |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return FromPacked(packed);
}

constexpr Real48::Bytes Real48::bytes() const {
  const std::uint64_t packed = Packed();
  Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(packed >> (8 * i));
  }
  return bytes;
}

[[gnu::always_inline]] constexpr Extended Real48::StoreLoad(const Extended& value) {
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
  return rounded;
}

[[gnu::always_inline]] constexpr Real48 Real48::Store(const Extended& value) {
  const Extended stored = StoreLoad(value);
  // The top bit of the 40-bit significand is implicit; the 39 below it are stored.
  const std::uint64_t fraction = (stored.sig >> (63 - kFractionBits)) & kFractionMask;
  const std::uint64_t sign = stored.sign ? std::uint64_t{1} << 47 : 0;
  const auto biased = static_cast<std::uint64_t>(stored.exp + kBias);  // [1, 255]
  // One construction for zero and non-zero alike keeps the words in registers.
  return FromPacked(stored.sig == 0 ? 0 : sign | (fraction << 8) | biased);
}

constexpr Extended Real48::Load() const {
  if (BiasedExponent() == 0) {
    return {};
  }
  return {Negative(), static_cast<std::int32_t>(BiasedExponent()) - kBias,
          (std::uint64_t{1} << 63) | (Fraction() << (63 - kFractionBits))};
}

[[gnu::always_inline]] constexpr Real48::operator double() const {
  if (BiasedExponent() == 0) {
    return 0.0;
  }
  // Rebiased from 129 to 1023, the 39 fraction bits at the top of double's 52.
  const std::uint64_t sign = Negative() ? std::uint64_t{1} << 63 : 0;
  const std::uint64_t exponent = std::uint64_t{BiasedExponent()} + (1023 - kBias);
  return std::bit_cast<double>(sign | (exponent << 52) | (Fraction() << (52 - kFractionBits)));
}

}  // namespace lunar
