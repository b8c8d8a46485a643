/*
 * Holds a single date and computes the month grid from it and StartOfWeek whenever a cell is asked
 * for, so no cell data can go stale. The element setters drop values that are out of range or
 * unchanged and hand the others to SetDate, which checks, stores and announces the date. Clicks
 * and keys run inside Dispatch and end in SetDay, so they follow the same path as a change by
 * program.
 */
#include "calendar.h"

#include <array>

#include "backend.h"
#include "calendar_rules.h"
#include "exceptions.h"

namespace ui {

namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// In C++ the remainder keeps the sign of the dividend, so one % is not enough: -1 % 7 is -1, and
// (-1 + 7) % 7 gives 6.
int Normalized(int weekday) {
  return ((weekday % 7) + 7) % 7;
}

}  // namespace

TCalendar::TCalendar(TComponent* owner) : TWinControl(owner), date_(backend::Today()) {}

void TCalendar::SetYear(int year) {
  if (year < 1 || year == date_.Year) {
    return;
  }
  SetDate({year, date_.Month, date_.Day});
}

void TCalendar::SetMonth(int month) {
  if (month < 1 || month > 12 || month == date_.Month) {
    return;
  }
  SetDate({date_.Year, month, date_.Day});
}

void TCalendar::SetDay(int day) {
  if (day < 1 || day > DaysInMonth(date_.Year, date_.Month) || day == date_.Day) {
    return;
  }
  SetDate({date_.Year, date_.Month, day});
}

void TCalendar::SetDate(CalendarDate date) {
  // Tested before anything is stored: from 31 January, SetMonth(2) arrives here with day 31 and
  // throws, leaving date_ and the flag as they were.
  if (date.Day > DaysInMonth(date.Year, date.Month)) {
    throw EConvertError("Invalid argument to date encode");
  }
  // The new state is complete before OnChange runs, so the handler reads the new date, and the
  // date stays set even if the handler throws.
  date_ = date;
  use_current_date_ = false;
  Changed();
  // Synchronous: the handler runs to its end, and what it throws reaches the setter's caller.
  if (OnChange) {
    OnChange(this);
  }
}

void TCalendar::SetUseCurrentDate(bool on) {
  if (on == use_current_date_) {
    return;
  }
  use_current_date_ = on;
  if (on) {
    // Assigned directly: SetDate would clear the flag just set and raise OnChange.
    date_ = backend::Today();
    Changed();
  }
}

std::string TCalendar::DayName(int column) const {
  if (column < 0 || column >= kColumns) {
    return {};
  }
  return kDayNames[static_cast<std::size_t>(Normalized(StartOfWeek + column))];
}

int TCalendar::CellDay(int row, int column) const {
  if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
    return 0;
  }
  // Blank cells before the 1st: how far its weekday lies from the first column's.
  const int lead = Normalized(civil::Weekday(date_.Year, date_.Month, 1) - StartOfWeek);  // [0, 6]
  // If the 1st is a Wednesday (3) and StartOfWeek is 1, lead is 2: row 0, column 2 gives 2 - 2 + 1
  // = 1, while column 1 gives 0, a blank cell.
  const int day = row * kColumns + column - lead + 1;
  return day >= 1 && day <= DaysInMonth(date_.Year, date_.Month) ? day : 0;
}

TCalendar::Cell TCalendar::CellOf(int day) const {
  if (day < 1 || day > DaysInMonth(date_.Year, date_.Month)) {
    return {-1, -1};
  }
  const int lead = Normalized(civil::Weekday(date_.Year, date_.Month, 1) - StartOfWeek);
  // The inverse of CellDay: with lead 2, day 15 has index 16, so row 2, column 2. The largest
  // index, 6 + 31 - 1 = 36, lies in row 5, so six rows hold any month.
  const int index = lead + day - 1;  // [0, 36]
  return {index / kColumns, index % kColumns};
}

std::string TCalendar::LongDayName(int column) const {
  if (column < 0 || column >= kColumns) {
    return {};
  }
  return calendar_rules::WeekdayName(Normalized(StartOfWeek + column));
}

std::string TCalendar::DateName(int day) const {
  if (day < 1 || day > DaysInMonth(date_.Year, date_.Month)) {
    return {};
  }
  const int weekday = civil::Weekday(date_.Year, date_.Month, day);  // [0, 6], 0 = Sunday
  return std::string(calendar_rules::WeekdayName(weekday)) + " " + std::to_string(day) + " " +
         calendar_rules::MonthName(date_.Month) + " " + std::to_string(date_.Year);
}

CalendarDate TCalendar::Today() {
  return backend::Today();
}

bool TCalendar::IsToday(int day) const {
  return backend::Today() == CalendarDate{date_.Year, date_.Month, day};
}

void TCalendar::UserClickCell(int row, int column) {
  Dispatch([this, row, column] {
    if (const int day = CellDay(row, column); day != 0) {
      SetDay(day);
    }
  });
}

void TCalendar::UserKey(CalendarKey key) {
  Dispatch([this, key] {
    const int length = DaysInMonth(date_.Year, date_.Month);
    int day = date_.Day;
    switch (key) {
      case CalendarKey::Left:
        day -= 1;
        break;
      case CalendarKey::Right:
        day += 1;
        break;
      // Up on the 5th gives -2 and fails the range test below, so the cursor stays on the 5th
      // instead of stopping at the 1st.
      case CalendarKey::Up:
        day -= kColumns;
        break;
      case CalendarKey::Down:
        day += kColumns;
        break;
      case CalendarKey::Home:
        day = 1;
        break;
      case CalendarKey::End:
        day = length;
        break;
    }
    // The cursor stays in the month shown: a step that would leave it is not taken.
    if (day >= 1 && day <= length) {
      SetDay(day);
    }
  });
}

}  // namespace ui
