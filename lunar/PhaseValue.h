// The phase value of a day number: the mean-lunation model, step by step at working
// precision with the 6-byte stores in between.
#pragma once

#include <cstdint>

#include "Extended.h"
#include "Real48.h"

namespace lunar {

// The nearest working-precision values to 4.867 and to the quotient 1 / 29.53058: full
// moons fall on the day numbers n for which n + 4.867 is a multiple of 29.53058 days.
inline constexpr Extended kFullMoonOffset = NearestExtendedOfQuotient(4867, 1000);
inline constexpr Extended kLunationsPerDay = NearestExtendedOfQuotient(100000, 2953058);

// 0 at new moon, 1 at full moon. For 1600–3600 the stored lunation count lies between
// 2^16 and 2^17, so the result is a multiple of 2^-22; only the sum, the product and
// the first store round, every later step is exact.
constexpr Real48 PhaseOfDayNumber(std::int32_t n) {
  // Lunations since the epoch: above 0.16 for every day number from a 16-bit date and
  // below 2^27, so every store below stays far inside the 6-byte range.
  const Extended lunations =
      MulExtended(AddExtended(ExtendedFromInt32(n), kFullMoonOffset), kLunationsPerDay);
  const Extended x = Real48::Store(lunations).Load();
  // [0, 1): the share of the lunation passed since the last full moon.
  const Extended f = SubExtended(x, IntExtended(x));
  // [-1, 1): -1 just after full moon, 0 at new moon.
  const Extended g =
      Real48::Store(SubExtended(MulExtended(ExtendedFromInt32(2), f), ExtendedFromInt32(1))).Load();
  return Real48::Store(AbsExtended(g));
}

// phase × 10000, multiplied at working precision and stored.
constexpr Real48 ScaledOfPhase(const Real48& phase) {
  return Real48::Store(MulExtended(phase.Load(), ExtendedFromInt32(10000)));
}

}  // namespace lunar
