#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "PhaseRules.h"
#include "lunar.h"

namespace lunar {
namespace {

// Every bound is strict: a value on a bound lies outside its window.
constexpr double kNewMoonBelow = 500;
constexpr double kFullMoonAbove = 9620;
constexpr double kQuarterAbove = 4290;
constexpr double kQuarterBelow = 5005;

constexpr int kMaxMonthLength = 31;

// A text of one day ("6" or "31") has at most two characters; one of two days has more.
constexpr std::size_t kTwoDaysMinLength = 3;

int FirstDayOf(const std::string& text) {
  int day = 0;
  std::from_chars(text.data(), text.data() + text.size(), day);
  return day;
}

}  // namespace

// A leap year's 29 February is listed like any other day.
int MonthLength(int year, int month) {
  return calendar_rules::DaysInMonth(year, month);
}

void EnterDay(std::string& text, int d, Spacing spacing) {
  if (text.size() >= kTwoDaysMinLength) {
    return;
  }
  if (text.empty()) {
    text = std::to_string(d);
    return;
  }
  const int first = FirstDayOf(text);
  // Of consecutive days in one window only the first is listed.
  if (d == first + 1) {
    return;
  }
  if (spacing == Spacing::MoreThan20DaysLater && d - first <= 20) {
    return;
  }
  text += ", ";
  text += std::to_string(d);
}

PhaseDays PhaseDaysOfValues(std::span<const double> scaled) {
  PhaseDays days;
  const std::size_t length = scaled.size();
  for (std::size_t i = 0; i < length; ++i) {
    const int d = static_cast<int>(i) + 1;
    const double v = scaled[i];
    const double w = i + 1 < length ? scaled[i + 1] : v;
    const bool inQuarterWindow = kQuarterAbove < v && v < kQuarterBelow;
    if (v < kNewMoonBelow) {
      EnterDay(days.NewMoon, d, Spacing::NotNextDay);
    }
    // V = W passes both quarter tests; the spacing rule keeps such a last day out of
    // the list of the other kind.
    if (inQuarterWindow && v <= w) {
      EnterDay(days.FirstQuarter, d, Spacing::MoreThan20DaysLater);
    }
    if (v > kFullMoonAbove) {
      EnterDay(days.FullMoon, d, Spacing::NotNextDay);
    }
    if (inQuarterWindow && v >= w) {
      EnterDay(days.LastQuarter, d, Spacing::MoreThan20DaysLater);
    }
  }
  return days;
}

PhaseDays PrincipalPhaseDays(std::uint16_t year, std::uint16_t month) {
  const int length = MonthLength(year, month);  // [0, 31]
  // The next day's value of day d is day d + 1's own value, so each day is sampled once.
  std::array<double, kMaxMonthLength> scaled{};
  for (int d = 1; d <= length; ++d) {
    scaled[d - 1] = ScaledPhase(Date{static_cast<std::uint16_t>(d), month, year});
  }
  return PhaseDaysOfValues(
      std::span<const double>(scaled.data(), static_cast<std::size_t>(length)));
}

}  // namespace lunar
