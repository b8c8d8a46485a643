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

inline constexpr Extended kOne = ExtendedFromInt32(1);
inline constexpr Extended kTenThousand = ExtendedFromInt32(10000);

// The phase value of day number n as loaded back from its 6-byte store: 0 at new moon,
// 1 at full moon. For 1600–3600 the stored lunation count lies between 2^16 and 2^17,
// so the result is a multiple of 2^-22; only the sum, the product and the first store
// round, every later step is exact.
[[gnu::always_inline]] constexpr Extended LoadedPhaseOfDayNumber(std::int32_t n) {
  // Lunations since the epoch: above 0.16 for every day number from a 16-bit date and
  // below 2^27, so every store below stays far inside the 6-byte range.
  const Extended lunations =
      MulExtended(AddExtended(ExtendedFromInt32(n), kFullMoonOffset), kLunationsPerDay);
  const Extended x = Real48::StoreLoad(lunations);
  // [0, 1): the share of the lunation passed since the last full moon. Both x − Int(x)
  // and 2 × f below are exact, so they are computed as the exact operations they are.
  const Extended f = FracExtended(x);
  // [-1, 1): -1 just after full moon, 0 at new moon.
  const Extended g = Real48::StoreLoad(SubExtended(ScaleExtended(f, 1), kOne));
  // |g| of a loaded value is a 6-byte value itself, so its store is exact: left out.
  return AbsExtended(g);
}

// The phase value × 10000 at working precision, before its store.
[[gnu::always_inline]] constexpr Extended ScaledPhaseBeforeStore(std::int32_t n) {
  return MulExtended(LoadedPhaseOfDayNumber(n), kTenThousand);
}

}  // namespace lunar
