#include "calendar.h"

#include <array>
#include <cstdint>

#include "backend.h"
#include "exceptions.h"

namespace ui {

namespace {

constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Weekday of a Gregorian date, 0 = Sunday (days from 1 March of year 0, era by era).
int Weekday(int year, int month, int day) {
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                          // [0, 399]
  const std::int64_t mp = (month + 9) % 12;                        // [0, 11], March = 0
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  const std::int64_t days = era * 146097 + doe - 719468;           // since 1970-01-01
  const std::int64_t weekday = (days % 7 + 7 + 4) % 7;             // 1970-01-01: Thursday
  return static_cast<int>(weekday);
}

int Normalized(int weekday) {
  return ((weekday % 7) + 7) % 7;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) {
    return 0;
  }
  return month == 2 && IsLeapYear(year) ? 29 : kLength[static_cast<std::size_t>(month - 1)];
}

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
  if (date.Day > DaysInMonth(date.Year, date.Month)) {
    throw EConvertError("Invalid argument to date encode");
  }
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
  const int lead = Normalized(Weekday(date_.Year, date_.Month, 1) - StartOfWeek);  // [0, 6]
  const int day = row * kColumns + column - lead + 1;
  return day >= 1 && day <= DaysInMonth(date_.Year, date_.Month) ? day : 0;
}

TCalendar::Cell TCalendar::CellOf(int day) const {
  if (day < 1 || day > DaysInMonth(date_.Year, date_.Month)) {
    return {-1, -1};
  }
  const int lead = Normalized(Weekday(date_.Year, date_.Month, 1) - StartOfWeek);
  const int index = lead + day - 1;  // [0, 36]
  return {index / kColumns, index % kColumns};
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
