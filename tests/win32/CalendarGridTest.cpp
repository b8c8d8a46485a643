/*
 * Checks the calendar's cell geometry at several client sizes, going through a peer that exposes
 * the grid without a window. The first test walks all 42 cells and feeds their pixels back into
 * the hit test, so the two directions of the mapping must agree. The second probes points just
 * past the cell area, which must miss.
 */
#include <gtest/gtest.h>

#include "peers.h"

namespace {

using Grid = win32::CalendarPeer::Grid;

struct GridCase {
  int Width;
  int Height;
};

class CalendarGridTest : public ::testing::TestWithParam<GridCase> {};

// Every pixel of every cell hits that cell, and the cells tile the area below the
// day-name row without gaps or overlaps.
TEST_P(CalendarGridTest, CellsTileTheAreaAndHitTestFindsEachCell) {
  const GridCase c = GetParam();
  const Grid grid = win32::CalendarPeer::GridFor(c.Width, c.Height);
  EXPECT_GT(grid.HeaderHeight, 0);
  // Rows share one whole-pixel height and the header takes the remainder: at 7 x 7, non-empty rows
  // leave 1 pixel for each.
  EXPECT_EQ(grid.HeaderHeight + 6 * grid.RowHeight, c.Height);
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 7; ++column) {
      const RECT cell = grid.Cell(row, column);
      // An empty cell would skip the pixel loops below and pass unnoticed.
      ASSERT_LT(cell.left, cell.right);
      ASSERT_LT(cell.top, cell.bottom);
      if (column > 0) {
        // Edges are compared, not widths, since 229 pixels cannot split into seven equal columns.
        EXPECT_EQ(cell.left, grid.Cell(row, column - 1).right);
      }
      if (row > 0) {
        EXPECT_EQ(cell.top, grid.Cell(row - 1, column).bottom);
      }
      for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) {
          // -1 is no valid index, so a hit that leaves the outputs unset fails.
          int hit_row = -1;
          int hit_column = -1;
          ASSERT_TRUE(grid.HitTest({x, y}, hit_row, hit_column)) << x << "," << y;
          ASSERT_EQ(hit_row, row) << x << "," << y;
          ASSERT_EQ(hit_column, column) << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(grid.Cell(0, 0).left, 0);
  EXPECT_EQ(grid.Cell(0, 6).right, c.Width);
  EXPECT_EQ(grid.Cell(5, 0).bottom, c.Height);
}

TEST_P(CalendarGridTest, NothingOutsideTheCellsIsHit) {
  const GridCase c = GetParam();
  const Grid grid = win32::CalendarPeer::GridFor(c.Width, c.Height);
  int row = 0;
  int column = 0;
  // Right and bottom edges are exclusive, so x = Width and y = Height already lie outside.
  const POINT outside[] = {{0, grid.HeaderHeight - 1},
                           {-1, grid.HeaderHeight},
                           {c.Width, grid.HeaderHeight},
                           {0, c.Height},
                           {c.Width / 2, 0}};
  for (const POINT p : outside) {
    EXPECT_FALSE(grid.HitTest(p, row, column)) << p.x << "," << p.y;
  }
}

// The layout's calendar inside its 2-pixel client edge, and a few other sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, CalendarGridTest,
                         ::testing::Values(GridCase{229, 109}, GridCase{233, 113}, GridCase{7, 7},
                                           GridCase{300, 200}));

}  // namespace
