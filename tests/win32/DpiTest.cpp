#include <gtest/gtest.h>

#include "dpi.h"

namespace {

TEST(Scale, LengthsRoundToNearestHalfAwayFromZero) {
  struct Case {
    int Dpi, Length, Pixels;
  } cases[] =
      {
          {96, 570, 570},  {96, -11, -11}, {144, 570, 855}, {144, 5, 8},
          {144, -11, -17}, {144, 13, 20},  {120, 13, 16},   {192, 313, 626},
          {192, -24, -48}, {168, 1, 2},    {0, 570, 570},  // an unknown scale is the layout's
      };
  for (const Case& c : cases) {
    EXPECT_EQ(win32::Scale(c.Dpi).Px(c.Length), c.Pixels) << c.Dpi << " dpi, " << c.Length;
  }
}

// Edges are scaled, not sizes: two controls that touch in the layout still touch.
TEST(Scale, RectanglesScaleTheirEdges) {
  const win32::Scale scale(144);
  const RECT left = scale.Rect({8, 8, 313, 310});
  const RECT right = scale.Rect({321, 8, 7, 310});
  EXPECT_EQ(left.left, 12);
  EXPECT_EQ(left.right, 482);  // 321 * 1.5 = 481.5
  EXPECT_EQ(right.left, left.right);
  EXPECT_EQ(left.bottom, 477);  // 318 * 1.5
  const RECT same = win32::Scale(96).Rect({8, 8, 313, 310});
  EXPECT_EQ(same.left, 8);
  EXPECT_EQ(same.right, 321);
  EXPECT_EQ(same.bottom, 318);
}

}  // namespace
