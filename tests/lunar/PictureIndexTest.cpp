#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "PhaseRules.h"
#include "TestCalendar.h"
#include "lunar.h"

namespace {

using lunar::Date;

struct DatedIndex {
  Date date;
  int index;
};

TEST(PictureIndexOfDate, WorkedDays) {
  const DatedIndex cases[] = {
      {{1, 1, 2000}, 27},
      {{2, 1, 2000}, 28},
      {{3, 1, 2000}, 29},
      {{4, 1, 2000}, 30},
      {{5, 1, 2000}, 30},
      {{6, 1, 2000}, 1},
      {{7, 1, 2000}, 3},
      {{8, 1, 2000}, 4},
      {{12, 1, 2000}, 8},
      {{13, 1, 2000}, 9},
      {{19, 1, 2000}, 15},
      {{20, 1, 2000}, 16},
      {{21, 1, 2000}, 17},
      {{22, 1, 2000}, 19},
      {{24, 1, 2000}, 21},
      {{25, 1, 2000}, 21},
      {{29, 1, 2000}, 25},
      {{31, 1, 2000}, 27},
      // Equal values count as waning: 16 would be the waxing full moon.
      {{17, 7, 2657}, 17},
      {{18, 7, 2657}, 17},
      // The next day of a month's last day is the first of the next month.
      {{29, 2, 2000}, 27},
  };
  for (const DatedIndex& c : cases) {
    EXPECT_EQ(lunar::PictureIndexOfDate(c.date), c.index)
        << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

struct Ladder {
  double v0, v1;
  int index;
};

// A value on a bound belongs to the band above it; no real date lands on one.
TEST(PictureIndexOfDate, LadderBoundsOnMadeUpValues) {
  const Ladder cases[] = {
      // Waxing (v0 < v1).
      {0, 1, 1},
      {249.998, 250, 1},
      {250, 251, 2},
      {499.998, 500, 2},
      {500, 501, 3},
      {714.998, 715, 3},
      {715, 716, 4},
      {1430, 1431, 5},
      {4289.998, 4290, 8},
      {4290, 4291, 9},
      {5004.998, 5005, 9},
      {5005, 5006, 10},
      {8580, 8581, 15},
      {9294.998, 9295, 15},
      {9295, 9296, 16},
      {9999.9, 10000, 16},
      // Waning (v0 > v1).
      {1, 0, 1},
      {399.998, 399, 1},
      {400, 399, 31},
      {714.998, 714, 31},
      {715, 714, 30},
      {4290, 4289, 25},
      {5004.998, 5004, 25},
      {5005, 5004, 24},
      {8580, 8579, 19},
      {9294.998, 9294, 19},
      {9295, 9294, 17},
      {10000, 9999, 17},
      // Equal: waning.
      {0, 0, 1},
      {300, 300, 1},
      {4500, 4500, 25},
      {9661.367, 9661.367, 17},
  };
  for (const Ladder& c : cases) {
    EXPECT_EQ(lunar::PictureIndexOfValues(c.v0, c.v1), c.index) << c.v0 << " then " << c.v1;
  }
}

// Every day of 1600–3600 gets 1..31 and never 18, and every other index occurs.
TEST(PictureIndexOfDate, SweepCoversEveryIndexButEighteen) {
  std::array<int, 32> seen{};
  lunar_test::ForEachDay([&](Date date) {
    const int index = lunar::PictureIndexOfDate(date);
    ASSERT_GE(index, 1) << date.year << "-" << date.month << "-" << date.day;
    ASSERT_LE(index, 31) << date.year << "-" << date.month << "-" << date.day;
    ++seen[static_cast<std::size_t>(index)];
  });
  for (int index = 1; index <= 31; ++index) {
    if (index == 18) {
      EXPECT_EQ(seen[18], 0);
    } else {
      EXPECT_GT(seen[static_cast<std::size_t>(index)], 0) << "index " << index;
    }
  }
}

}  // namespace
