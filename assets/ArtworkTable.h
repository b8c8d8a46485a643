// Which artwork stands behind each picture index 1..31: slot k of PictureSlots shows
// picture N (ImageN) and TrayIconTable names the holder of icon N (TrayIconN), with the
// same N for both. Three pictures and three icons serve two indices each (14/15, 16/17,
// 18/19). Header-only, so tools and test scripts can share the one table.
#pragma once

#include <array>

namespace artwork {

inline constexpr int kIndexCount = 31;
inline constexpr int kArtworkCount = 28;

// kNumberOfIndex[k - 1] is N for picture index k.
inline constexpr std::array<int, kIndexCount> kNumberOfIndex = {
    24, 25, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 12, 13,
    13, 14, 14, 15, 16, 17, 18, 19, 27, 20, 21, 22, 23, 26, 28};

// N for index k, or 0 outside 1..31.
constexpr int NumberOfIndex(int index) {
  return index >= 1 && index <= kIndexCount ? kNumberOfIndex[index - 1] : 0;
}

}  // namespace artwork
