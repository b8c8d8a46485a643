// The phase of a date in words, for a reader who cannot see the picture: the name of the
// picture's phase step and the next principal phase that the window lists. English, like
// every text of the program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lunar.h"

namespace lunar {

enum class PrincipalPhase { NewMoon, FirstQuarter, FullMoon, LastQuarter };

// The phase that picture index 1..31 shows: 1 "New moon", 2..8 "Waxing crescent",
// 9 "First quarter", 10..15 "Waxing gibbous", 16..17 "Full moon", 18..24 "Waning gibbous",
// 25 "Last quarter", 26..31 "Waning crescent"; empty outside 1..31.
std::string_view PhaseName(int pictureIndex);

// The principal phase as it stands inside a sentence: "new moon", "first quarter", ...
std::string_view PrincipalPhaseName(PrincipalPhase phase);

struct NextPhase {
  PrincipalPhase Phase = PrincipalPhase::NewMoon;
  Date On;
  friend bool operator==(const NextPhase&, const NextPhase&) = default;
};

// The first day on or after `date` that PrincipalPhaseDays lists, in the date's month or
// the next; of two phases listed for one day, the earlier in PrincipalPhase's order.
// Nothing when neither month lists a day from `date` on. Precondition: a valid date.
std::optional<NextPhase> NextPrincipalPhase(Date date);

// The phase of the date's picture and the next principal phase, e.g. "Waxing gibbous;
// full moon on 23 December 2026"; the phase alone when no listed day follows.
std::string PhaseInWords(Date date);

}  // namespace lunar
