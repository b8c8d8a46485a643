// Where the month grid's cells lie in a calendar's client area: a row of day names on
// top, then TCalendar's six week rows, seven columns wide. Every backend draws and hit
// tests with this one geometry, and the end-to-end scripts click by it.
#pragma once

#include "calendar.h"
#include "graphics.h"

namespace ui {

struct CalendarGrid {
  static constexpr int kColumns = TCalendar::kColumns;
  static constexpr int kRows = TCalendar::kRows;

  int HeaderHeight = 0;  // the day-name row
  int RowHeight = 0;     // each week row
  int Width = 0;

  // Seven equal rows where they fit; the day-name row takes what is left over.
  static constexpr CalendarGrid For(int width, int height) {
    const int row_height = height / (kRows + 1);
    return {height - kRows * row_height, row_height, width};
  }

  // A week row's cell (row in [0, 5]); the columns share the width out evenly.
  constexpr TRect Cell(int row, int column) const {
    const int left = column * Width / kColumns;
    const int right = (column + 1) * Width / kColumns;
    return {left, HeaderHeight + row * RowHeight, right - left, RowHeight};
  }
  // The day-name cell above a column.
  constexpr TRect HeaderCell(int column) const {
    const TRect below = Cell(0, column);
    return {below.Left, 0, below.Width, HeaderHeight};
  }

  struct Hit {
    bool Found = false;
    int Row = 0;
    int Column = 0;
  };
  // The week cell at a client point; not found above the cells or outside.
  constexpr Hit HitTest(int x, int y) const {
    if (x < 0 || x >= Width || y < HeaderHeight || y >= HeaderHeight + kRows * RowHeight) {
      return {};
    }
    // The column whose cell, as Cell gives it, holds x: the last one starting at or before x.
    return {true, (y - HeaderHeight) / RowHeight, (kColumns * (x + 1) - 1) / Width};
  }
};

}  // namespace ui
