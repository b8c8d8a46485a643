// moonphase [YYYY-MM-DD]: prints the picture index of a date (today by the local clock
// when no date is given), the picture that shows it and the principal phase days of its
// month, one item a line:
//
//   date 2000-01-13
//   index 9
//   picture 7
//   new moon: 6
//   first quarter: 13
//   full moon: 21
//   last quarter: 29
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "ArtworkTable.h"
#include "lunar.h"

namespace {

// The lower bound turns away 0000, which four digits can spell; the upper bound is the largest
// year they can.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// A century year counts only when 400 divides it: 1900 gives false, 2000 gives true.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month indexes the table unchecked, so it must already be 1 to 12.
int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// from_chars stops at the first character it cannot use, so the end is compared too: "12x" gives
// nothing, as do empty text and a number too big for int.
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// A real calendar date as YYYY-MM-DD, or nothing.
std::optional<lunar::Date> ParseDate(std::string_view text) {
  // The length is tested first, which keeps every fixed position below inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  // A minus sign has to be refused here, because from_chars would read it as part of a number.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
  }
  const std::optional<int> year = Digits(text.substr(0, 4));
  const std::optional<int> month = Digits(text.substr(5, 2));
  const std::optional<int> day = Digits(text.substr(8, 2));
  // The month's range is tested before DaysInMonth uses it. 2001-02-29 fails here, as 29 is more
  // than 28.
  if (!year || !month || !day || *year < kFirstYear || *year > kLastYear || *month < 1 ||
      *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  return lunar::Date{static_cast<std::uint16_t>(*day), static_cast<std::uint16_t>(*month),
                     static_cast<std::uint16_t>(*year)};
}

std::optional<lunar::Date> Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return std::nullopt;
  }
  // tm_mon counts from 0 and tm_year from 1900, so January 2000 arrives as 0 and 100.
  return lunar::Date{static_cast<std::uint16_t>(local.tm_mday),
                     static_cast<std::uint16_t>(local.tm_mon + 1),
                     static_cast<std::uint16_t>(local.tm_year + 1900)};
}

void Print(const lunar::Date& date) {
  const int index = lunar::PictureIndexOfDate(date);
  const lunar::PhaseDays days = lunar::PrincipalPhaseDays(date.year, date.month);
  std::printf("date %04d-%02d-%02d\n", date.year, date.month, date.day);
  std::printf("index %d\n", index);
  // The picture follows from the index alone, not from the date.
  std::printf("picture %d\n", artwork::NumberOfIndex(index));
  std::printf("new moon: %s\n", days.NewMoon.c_str());
  std::printf("first quarter: %s\n", days.FirstQuarter.c_str());
  std::printf("full moon: %s\n", days.FullMoon.c_str());
  std::printf("last quarter: %s\n", days.LastQuarter.c_str());
}

}  // namespace

// Exits with 2 for a bad argument or an unreadable clock, and 1 when the output cannot be flushed.
int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: moonphase [YYYY-MM-DD]\n");
    return 2;
  }
  const std::optional<lunar::Date> date = argc == 2 ? ParseDate(argv[1]) : Today();
  if (!date) {
    if (argc == 2) {
      std::fprintf(stderr, "moonphase: not a date from 0001-01-01 to 9999-12-31: %s\n", argv[1]);
      std::fprintf(stderr, "usage: moonphase [YYYY-MM-DD]\n");
    } else {
      std::fprintf(stderr, "moonphase: cannot read today's date from the clock\n");
    }
    return 2;
  }
  Print(*date);
  // Output is usually buffered, so a full disk may show only at this flush.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
