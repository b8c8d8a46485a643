/*
 * Checks the geometry of a month grid, six rows of seven cells under a row of day names, at
 * several sizes. One test walks the cells and asks the hit test about the pixels inside them; the
 * other probes points just outside the cell area. Both build the grid from the size of the running
 * case, so a size added to the list at the end goes through both.
 */
#include <gtest/gtest.h>

#include "calendar_grid.h"

namespace {

using Grid = ui::CalendarGrid;

struct GridCase {
  int Width;
  int Height;
};

class CalendarGridTest : public ::testing::TestWithParam<GridCase> {};

// Every pixel of every cell hits that cell, and the cells tile the area below the
// day-name row without gaps or overlaps.
TEST_P(CalendarGridTest, CellsTileTheAreaAndHitTestFindsEachCell) {
  const GridCase c = GetParam();
  const Grid grid = Grid::For(c.Width, c.Height);
  EXPECT_GT(grid.HeaderHeight, 0);
  // The six rows share one height and the header takes the remainder: 109 is 6 * 18 + 1, so at
  // that height the header is 1 more than a multiple of 6.
  EXPECT_EQ(grid.HeaderHeight + 6 * grid.RowHeight, c.Height);
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 7; ++column) {
      const ui::TRect cell = grid.Cell(row, column);
      // An empty cell must stop the test here, since the pixel loops below would pass without
      // checking anything.
      ASSERT_GT(cell.Width, 0);
      ASSERT_GT(cell.Height, 0);
      if (column > 0) {
        const ui::TRect left = grid.Cell(row, column - 1);
        EXPECT_EQ(cell.Left, left.Left + left.Width);
      }
      if (row > 0) {
        const ui::TRect above = grid.Cell(row - 1, column);
        EXPECT_EQ(cell.Top, above.Top + above.Height);
      } else {
        const ui::TRect header = grid.HeaderCell(column);
        EXPECT_EQ(header, (ui::TRect{cell.Left, 0, cell.Width, grid.HeaderHeight}));
      }
      for (int y = cell.Top; y < cell.Top + cell.Height; ++y) {
        for (int x = cell.Left; x < cell.Left + cell.Width; ++x) {
          const Grid::Hit hit = grid.HitTest(x, y);
          ASSERT_TRUE(hit.Found) << x << "," << y;
          ASSERT_EQ(hit.Row, row) << x << "," << y;
          ASSERT_EQ(hit.Column, column) << x << "," << y;
        }
      }
    }
  }
  // The neighbour checks tie cells to one another; these pin the outer edges. Columns can't all be
  // equally wide: 300 pixels are 7 * 42 + 6.
  EXPECT_EQ(grid.Cell(0, 0).Left, 0);
  EXPECT_EQ(grid.Cell(0, 6).Left + grid.Cell(0, 6).Width, c.Width);
  EXPECT_EQ(grid.Cell(5, 0).Top + grid.Cell(5, 0).Height, c.Height);
}

TEST_P(CalendarGridTest, NothingOutsideTheCellsIsHit) {
  const GridCase c = GetParam();
  const Grid grid = Grid::For(c.Width, c.Height);
  struct Point {
    int X;
    int Y;
  };
  // Right and bottom edges are exclusive: at 229 by 109, x = 229 and y = 109 already lie outside.
  const Point outside[] = {{0, grid.HeaderHeight - 1},
                           {-1, grid.HeaderHeight},
                           {c.Width, grid.HeaderHeight},
                           {0, c.Height},
                           {c.Width / 2, 0}};
  for (const Point p : outside) {
    EXPECT_FALSE(grid.HitTest(p.X, p.Y).Found) << p.X << "," << p.Y;
  }
}

// The layout's calendar inside the Win32 2-pixel client edge and without one (Qt), and a
// few other sizes.
INSTANTIATE_TEST_SUITE_P(Sizes, CalendarGridTest,
                         ::testing::Values(GridCase{229, 109}, GridCase{233, 113}, GridCase{7, 7},
                                           GridCase{300, 200}));

}  // namespace
