/*
 * Turns a date into an English phrase by joining two separate readings of the phase model: the
 * picture index, mapped to a step name, and the month's lists of principal phase days. Those lists
 * arrive as text, so the search parses the day numbers back out and keeps the earliest one that is
 * not before the date. If the date's own month has none left, the search goes on to the next
 * month. No state is kept between calls.
 */
#include "PhaseWords.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar_rules.h"
#include "lunar.h"

namespace lunar {
namespace {

// Two months always hold the next principal phase: no gap between listed days exceeds a
// quarter of a lunation by more than a day or two.
constexpr int kMonthsSearched = 2;

// Points into the PhaseDays of the current search step, so an entry must not outlive it.
struct ListedPhase {
  const std::string* Days;
  PrincipalPhase Phase;
};

// Each listed day of `text` ("6" or "1, 31") on or after `from`, kept in `best` when it
// comes before what `best` holds; a later phase of the same day does not displace it.
void TakeEarliest(const std::string& text, PrincipalPhase phase, Date month, int from,
                  std::optional<NextPhase>& best) {
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    int day = 0;
    const auto [stop, error] = std::from_chars(at, end, day);
    if (error != std::errc{}) {
      return;
    }
    // The strict comparison lets the phase offered first keep a shared day, so the order of the
    // calls decides ties.
    if (day >= from && (!best || day < best->On.day)) {
      best = NextPhase{phase, Date{static_cast<std::uint16_t>(day), month.month, month.year}};
    }
    at = stop;
    // Parsing stops at the comma, and from_chars skips no blanks itself. For "1, 31" with from =
    // 6, day 1 is passed over, and without this step 31 would never be read.
    while (at < end && (*at == ',' || *at == ' ')) {
      ++at;
    }
  }
}

}  // namespace

std::string_view PhaseName(int pictureIndex) {
  if (pictureIndex < 1 || pictureIndex > 31) {
    return {};
  }
  // The bounds rise, so each test needs only its upper end: 16 fails <= 15 and passes <= 17.
  if (pictureIndex == 1)
    return "New moon";
  if (pictureIndex <= 8)
    return "Waxing crescent";
  if (pictureIndex == 9)
    return "First quarter";
  if (pictureIndex <= 15)
    return "Waxing gibbous";
  if (pictureIndex <= 17)
    return "Full moon";
  if (pictureIndex <= 24)
    return "Waning gibbous";
  if (pictureIndex == 25)
    return "Last quarter";
  return "Waning crescent";
}

std::string_view PrincipalPhaseName(PrincipalPhase phase) {
  switch (phase) {
    case PrincipalPhase::NewMoon:
      return "new moon";
    case PrincipalPhase::FirstQuarter:
      return "first quarter";
    case PrincipalPhase::FullMoon:
      return "full moon";
    case PrincipalPhase::LastQuarter:
      return "last quarter";
  }
  return {};
}

std::optional<NextPhase> NextPrincipalPhase(Date date) {
  Date month{1, date.month, date.year};
  int from = date.day;
  for (int searched = 0; searched < kMonthsSearched; ++searched) {
    const PhaseDays days = PrincipalPhaseDays(month.year, month.month);
    const std::array<ListedPhase, 4> listed = {{
        {&days.NewMoon, PrincipalPhase::NewMoon},
        {&days.FirstQuarter, PrincipalPhase::FirstQuarter},
        {&days.FullMoon, PrincipalPhase::FullMoon},
        {&days.LastQuarter, PrincipalPhase::LastQuarter},
    }};
    std::optional<NextPhase> best;
    for (const ListedPhase& entry : listed) {
      TakeEarliest(*entry.Days, entry.Phase, month, from, best);
    }
    // Any day found here precedes all of the next month, so the search can end.
    if (best) {
      return best;
    }
    // The lower limit applies to the date's own month only; the following month counts from its
    // first day.
    from = 1;
    if (month.month == 12) {
      month = Date{1, 1, static_cast<std::uint16_t>(month.year + 1)};
    } else {
      month.month = static_cast<std::uint16_t>(month.month + 1);
    }
  }
  return std::nullopt;
}

std::string PhaseInWords(Date date) {
  std::string words(PhaseName(PictureIndexOfDate(date)));
  if (const std::optional<NextPhase> next = NextPrincipalPhase(date)) {
    words += "; ";
    words += PrincipalPhaseName(next->Phase);
    words += " on ";
    words += std::to_string(next->On.day);
    words += ' ';
    words += calendar_rules::MonthName(next->On.month);
    words += ' ';
    words += std::to_string(next->On.year);
  }
  return words;
}

}  // namespace lunar
