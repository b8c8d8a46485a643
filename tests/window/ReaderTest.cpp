// What a reader who cannot see the window is told: the photograph's phase in words once
// each walk stands still, the icon's description of today's phase, and Escape as Hide.
#include <string>

#include "Harness.h"
#include "PhaseWords.h"

namespace window_test {
namespace {

std::string WordsOf(const ui::CalendarDate& d) {
  return lunar::PhaseInWords(DateOf(d));
}

std::string IconWords(Harness& h, const window::TForm1& form) {
  return h.env.IconDescription(h.TrayWindow(form));
}

int PanelEvents(Harness& h, window::TForm1& form) {
  return h.env.Window(form.Panel1->Handle())->AccessibilityChanges;
}

// The day of the month whose walk from `from` is longest.
int FarDay(int year, int month, int from) {
  int best = 1;
  for (int d = 1; d <= ui::DaysInMonth(year, month); ++d) {
    const int index = IndexOf(year, month, d);
    if (std::abs(index - from) > std::abs(IndexOf(year, month, best) - from)) {
      best = d;
    }
  }
  return best;
}

TEST(Reader, ThePhotographIsNamedWhenTheWalkStandsStillAndNeverOnTheWay) {
  Harness h;
  h.Run({2026, 12, 21, 9, 0, 0, 0}, [&](window::TForm1& form) {
    // The start-up walk: the layout's name on the way, today's words on arrival.
    int events = PanelEvents(h, form);
    while (form.Timer1->Enabled()) {
      EXPECT_EQ(form.Panel1->AccessibleName(), "Moon photograph") << h.env.Ticks();
      h.env.Advance(100);
    }
    EXPECT_EQ(form.Panel1->AccessibleName(), WordsOf({2026, 12, 21}));
    EXPECT_EQ(PanelEvents(h, form), events + 1);

    // A long walk turned on its way by a second click: one name, one event, at the end
    // of the second walk only.
    ASSERT_TRUE(h.Open(form));
    const int far = FarDay(2026, 12, State().ShownIndex);
    ASSERT_GT(std::abs(IndexOf(2026, 12, far) - State().ShownIndex), 3);
    events = PanelEvents(h, form);
    ASSERT_TRUE(h.ClickDay(form, far));
    h.env.Advance(200);
    const int turn = far > 15 ? far - 1 : far + 1;
    ASSERT_TRUE(h.ClickDay(form, turn));
    int ticks = 0;
    while (form.Timer1->Enabled() && ticks <= artwork::kIndexCount) {
      EXPECT_EQ(PanelEvents(h, form), events) << "tick " << ticks;
      EXPECT_EQ(form.Panel1->AccessibleName(), WordsOf({2026, 12, 21}));
      h.env.Advance(100);
      ++ticks;
    }
    EXPECT_EQ(State().ShownIndex, IndexOf(2026, 12, turn));
    EXPECT_EQ(form.Panel1->AccessibleName(), WordsOf({2026, 12, turn}));
    EXPECT_EQ(PanelEvents(h, form), events + 1);

    // A date in another year: the words name that year's phase day.
    ASSERT_TRUE(h.ClickYear(form, 1987));
    h.FinishAnimation(form);
    EXPECT_EQ(form.Panel1->AccessibleName(), WordsOf({1987, 12, turn}));
  });
}

TEST(Reader, TheIconsDescriptionIsTodaysPhaseAcrossMidnightAndWhateverTheWindowShows) {
  Harness h;
  // Full moon on 23 December 2026: from the 24th on the next phase listed is another.
  ASSERT_NE(WordsOf({2026, 12, 23}), WordsOf({2026, 12, 24}));
  h.Run({2026, 12, 23, 23, 30, 0, 0}, [&](window::TForm1& form) {
    EXPECT_EQ(IconWords(h, form), WordsOf({2026, 12, 23}));
    h.FinishAnimation(form);
    h.env.Advance(30 * 60 * 1000 - h.env.Ticks() - 1);
    EXPECT_EQ(IconWords(h, form), WordsOf({2026, 12, 23}));
    h.env.Advance(1);  // midnight
    EXPECT_EQ(IconWords(h, form), WordsOf({2026, 12, 24}));

    // The open window shows another date: the icon still tells of today, before and
    // after Hide and the next run, in which the icon follows the window's date.
    ASSERT_TRUE(h.Open(form));
    ASSERT_TRUE(h.ClickMonth(form, 3));
    ASSERT_TRUE(h.ClickDay(form, 2));
    h.FinishAnimation(form);
    EXPECT_EQ(IconWords(h, form), WordsOf({2026, 12, 24}));
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    h.env.Advance(kHour - h.env.Ticks() % kHour);
    EXPECT_EQ(IconWords(h, form), WordsOf({2026, 12, 24}));
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2026, 12, 24}));
  });
}

TEST(Reader, EscapeInTheOpenWindowIsHide) {
  Harness h;
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    EXPECT_FALSE(h.env.PressEscape(form));  // hidden: no keyboard reaches it
    ASSERT_TRUE(h.Open(form));
    EXPECT_EQ(State().TrayFlag, 0);
    h.env.ClearRecords();
    ASSERT_TRUE(h.env.PressEscape(form));
    EXPECT_EQ(State().TrayFlag, 1);
    EXPECT_FALSE(h.FormVisible(form));
    EXPECT_FALSE(h.OwnerVisible());
    const auto by_escape = h.env.ShowWindowCalls();
    // The same calls as the Hide button's.
    ASSERT_TRUE(h.Open(form));
    h.env.ClearRecords();
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    EXPECT_EQ(h.env.ShowWindowCalls(), by_escape);
  });
}

}  // namespace
}  // namespace window_test
