#include <array>
#include <cstdint>
#include <span>

#include "PhaseRules.h"
#include "lunar.h"

namespace lunar {
namespace {

// One row of a ladder: a value below `below` (and not below an earlier row's bound)
// gives `index`; a value on a bound belongs to the band above it.
struct Band {
  double below;
  int index;
};

// clang-format off
constexpr std::array<Band, 15> kWaxingLadder = {{
    {250, 1}, {500, 2}, {715, 3}, {1430, 4}, {2145, 5}, {2860, 6}, {3575, 7}, {4290, 8},
    {5005, 9}, {5720, 10}, {6435, 11}, {7150, 12}, {7865, 13}, {8580, 14}, {9295, 15}}};
constexpr int kWaxingTop = 16;  // full moon, waxing side

constexpr std::array<Band, 14> kWaningLadder = {{
    {400, 1}, {715, 31}, {1430, 30}, {2145, 29}, {2860, 28}, {3575, 27}, {4290, 26},
    {5005, 25}, {5720, 24}, {6435, 23}, {7150, 22}, {7865, 21}, {8580, 20}, {9295, 19}}};
constexpr int kWaningTop = 17;  // full moon, waning side: 18 is never chosen
// clang-format on

// From 715 up both ladders use the same twelve bands, each 715 wide.
constexpr bool SharesTheMiddleBands() {
  for (std::size_t k = 0; k < 13; ++k) {
    const double bound = 715.0 * static_cast<double>(k + 1);
    if (kWaxingLadder[k + 2].below != bound || kWaningLadder[k + 1].below != bound) {
      return false;
    }
  }
  return true;
}
static_assert(SharesTheMiddleBands());

int ReadLadder(std::span<const Band> ladder, int top, double v0) {
  for (const Band& band : ladder) {
    if (v0 < band.below) {
      return band.index;
    }
  }
  return top;
}

}  // namespace

int PictureIndexOfValues(double v0, double v1) {
  return v0 < v1 ? ReadLadder(kWaxingLadder, kWaxingTop, v0)
                 : ReadLadder(kWaningLadder, kWaningTop, v0);
}

int PictureIndexOfDate(Date date) {
  // The day after, by the day alone: DayNumber carries day L + 1 of a month of L days
  // into the next month, also at the end of the year.
  const Date next{static_cast<std::uint16_t>(date.day + 1), date.month, date.year};
  return PictureIndexOfValues(ScaledPhase(date), ScaledPhase(next));
}

}  // namespace lunar
