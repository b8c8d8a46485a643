// TCalendar: a month calendar holding one date, with the set rules of its three date
// elements and the grid model (7 columns x 6 rows under a row of day names) that every
// backend draws from. The user can pick a day of the month shown, never another month.
#pragma once

#include <string>

#include "civil.h"
#include "controls.h"

namespace ui {

using CalendarDate = civil::Date;

using civil::DaysInMonth;
using civil::IsLeapYear;

enum class CalendarKey { Left, Right, Up, Down, Home, End };

class TCalendar : public TWinControl {
 public:
  static constexpr int kColumns = 7;
  static constexpr int kRows = 6;

  // Shows today's date from the backend's clock; UseCurrentDate is true.
  explicit TCalendar(TComponent* owner);

  int Year() const { return date_.Year; }
  int Month() const { return date_.Month; }
  int Day() const { return date_.Day; }
  const CalendarDate& Date() const { return date_; }

  // Setting one element: a value below 1, a month above 12 or a day above the length of
  // the month shown is ignored; an equal value changes nothing. A date that does not exist
  // (29 February after a change to a common year) throws EConvertError and keeps the old
  // date. On success UseCurrentDate becomes false, the grid is redrawn, and OnChange runs
  // to its end before the setter returns.
  void SetYear(int year);
  void SetMonth(int month);
  void SetDay(int day);

  bool UseCurrentDate() const { return use_current_date_; }
  // false -> true loads today's date from the backend's clock and redraws, raising no
  // event; true -> false only clears the setting; an equal value does nothing.
  void SetUseCurrentDate(bool on);

  // 0 = Sunday ... 6 = Saturday: the weekday of the first column.
  int StartOfWeek = 0;
  TNotifyEvent OnChange;

  // Grid model. Day names are the short English names ("Sun", "Mon", ...).
  std::string DayName(int column) const;
  // The day of the month in a cell, 0 for a cell that holds no day of the month shown.
  int CellDay(int row, int column) const;
  // Where a day of the month shown stands; {-1, -1} for a day the month does not have.
  struct Cell {
    int Row;
    int Column;
  };
  Cell CellOf(int day) const;
  // Whether a day of the month shown is today by the backend's clock; drawn framed.
  bool IsToday(int day) const;
  // Today's date by the backend's clock.
  static CalendarDate Today();
  // A day of the month shown as a reader says it: "Monday 21 December 2026"; empty for
  // a day the month does not have.
  std::string DateName(int day) const;
  // The column's day name in full ("Sunday", ...), for a reader's column header.
  std::string LongDayName(int column) const;

  // User input, each run through the event dispatch. A click on a cell holding a day
  // sets the day (and so raises OnChange when it changed); empty cells do nothing. The
  // keys move the cursor (the selected day) by one day, one week, or to the first or
  // last day, never out of the month shown.
  void UserClickCell(int row, int column);
  void UserKey(CalendarKey key);

 private:
  void SetDate(CalendarDate date);
  CalendarDate date_;
  bool use_current_date_ = true;
};

}  // namespace ui
