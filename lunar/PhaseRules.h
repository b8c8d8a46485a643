// The rules of the principal phase days and of the picture index, applied to given
// ScaledPhase values. PrincipalPhaseDays and PictureIndexOfDate sample real dates and
// hand the values here; tests hand in values that no date reaches (exact bounds, a
// third day in one window).
#pragma once

#include <span>
#include <string>

#include "calendar_rules.h"
#include "lunar.h"

namespace lunar {

// Gregorian (calendar_rules.h): every fourth year, but of the century years only every
// fourth.
using calendar_rules::IsLeapYear;

// 31 or 30 days; February 28, or 29 in a leap year; 0 for a month outside 1..12.
int MonthLength(int year, int month);

// Which spacing rule a text follows when it takes a second day.
enum class Spacing {
  NotNextDay,          // new and full moon: any second day but the day after the first
  MoreThan20DaysLater  // the quarters: only a day more than 20 days after the first
};

// Enters day d into a text of at most two days: a text that holds two days already
// stays as it is; an empty one takes d; one that holds day N takes ", d" unless d is
// N + 1 or the spacing rule refuses it.
void EnterDay(std::string& text, int d, Spacing spacing);

// The four texts of a month whose days have the values scaled[0] (day 1) to
// scaled[L − 1] (day L). Each day's value is compared with the next day's; the last
// day compares with itself.
PhaseDays PhaseDaysOfValues(std::span<const double> scaled);

// The picture index for a date's value v0 and the next day's value v1: waxing when
// v0 < v1, otherwise (also when equal) waning.
int PictureIndexOfValues(double v0, double v1);

}  // namespace lunar
