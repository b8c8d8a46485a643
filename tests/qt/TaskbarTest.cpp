// What a command that would take the main form out of sight does on the Linux desktop,
// with and without a notification area to lead back to it.
#include <gtest/gtest.h>

#include "taskbar.h"

namespace {

using qtbackend::taskbar::HideMeans;
using qtbackend::taskbar::Means;
using qtbackend::taskbar::MinimisedShowMeans;

struct HideCase {
  const char* name;
  bool tray;
  bool closed;
  bool users_hide;
  Means means;
};

TEST(TaskbarPolicy, AHideLeavesAWayBackToTheWindow) {
  const HideCase cases[] = {
      // A tray leads back: hidden, whoever asked.
      {"tray, the user's Hide", true, false, true, Means::Withdraw},
      {"tray, the walk's end", true, false, false, Means::Withdraw},
      // No tray: the user's Hide minimises (the taskbar leads back); a timer's hide
      // leaves the window where the user can find it.
      {"no tray, the user's Hide", false, false, true, Means::Minimise},
      {"no tray, the walk's end", false, false, false, Means::Nothing},
      // A closed form goes, tray or not.
      {"no tray, closed", false, true, false, Means::Withdraw},
      {"no tray, closed by the user", false, true, true, Means::Withdraw},
      {"tray, closed", true, true, false, Means::Withdraw},
  };
  for (const HideCase& c : cases) {
    EXPECT_EQ(HideMeans(c.tray, c.closed, c.users_hide), c.means) << c.name;
  }
}

TEST(TaskbarPolicy, AMinimisedShowIsShownWhereNoTrayLeadsBack) {
  EXPECT_EQ(MinimisedShowMeans(true), Means::Minimise);
  EXPECT_EQ(MinimisedShowMeans(false), Means::ShowWithoutFocus);
}

}  // namespace
