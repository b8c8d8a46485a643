// Tray mode: Open and Hide, the icon kept in step while hidden, and the hourly refresh.
#include <cstdlib>
#include <vector>

#include "Harness.h"

namespace window_test {
namespace {

using headless::ShowWindowCall;

// A day of the month whose phase icon differs from that of `day`.
int DayWithOtherIcon(const window::TForm1& form, int year, int month, int day) {
  // The pixel data is compared, not the picture index, because a test that looks for a change of
  // icon could not tell two indexes with the same picture apart.
  const auto& icon = form.TrayIconTable(IndexOf(year, month, day))->Icon().Image().Argb;
  for (int d = 1; d <= ui::DaysInMonth(year, month); ++d) {
    if (form.TrayIconTable(IndexOf(year, month, d))->Icon().Image().Argb != icon) {
      return d;
    }
  }
  // No day of this month has another icon. Since 0 is no day number, callers assert against it
  // before they click.
  return 0;
}

// The day of the month whose picture index lies farthest from `index`.
int FarthestDay(int year, int month, int index) {
  int best = 1;
  for (int d = 1; d <= ui::DaysInMonth(year, month); ++d) {
    // Only a strictly greater distance replaces the best day, so of two equally far days the
    // earlier one wins. With index 10, days at indexes 4 and 16 both lie 6 away, and the one met
    // first stays.
    if (std::abs(IndexOf(year, month, d) - index) > std::abs(IndexOf(year, month, best) - index)) {
      best = d;
    }
  }
  return best;
}

// The icon the program should show for a date, taken from the form's own table, so that tests
// compare the tray with it pixel by pixel. The table's entry is dereferenced unchecked: the date
// must map to an index that has one.
const ui::IconImage& IconOf(const window::TForm1& form, int year, int month, int day) {
  return form.TrayIconTable(IndexOf(year, month, day))->Icon().Image();
}

// Open clears TrayFlag while the start-up walk is still running. The walk hides the window on
// arrival only while that flag is 1, so here it must finish without touching the window.
TEST(TrayMode, OpenBeforeTheStartUpWalkArrivesKeepsTheWindowOpen) {
  Harness h;
  const int today = IndexOf(2024, 5, 20);
  // The walk starts at index 1 and takes one step per 100 ms, so after the 200 ms below it stands
  // at 3. Today's index must lie beyond that, or the timer would already have stopped.
  ASSERT_GT(today, 3);
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    h.env.Advance(200);
    ASSERT_TRUE(form.Timer1->Enabled());
    ASSERT_TRUE(h.Open(form));
    EXPECT_EQ(State().TrayFlag, 0);
    EXPECT_TRUE(h.FormVisible(form));
    EXPECT_FALSE(h.env.Window(form.Handle())->Minimized);
    // Open's own calls are dropped here, so the empty list at the end speaks for the arrival
    // alone.
    h.env.ClearRecords();
    h.FinishAnimation(form);
    EXPECT_EQ(State().ShownIndex, today);
    EXPECT_TRUE(h.FormVisible(form));
    EXPECT_TRUE(h.OwnerVisible());
    EXPECT_TRUE(h.env.ShowWindowCalls().empty());
  });
}

TEST(TrayMode, HideDuringAWalkHidesAtOnceAndAgainOnArrival) {
  Harness h;
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    // The farthest day gives the longest walk the month allows, so that it is still under way
    // after two steps.
    ASSERT_TRUE(h.ClickDay(form, FarthestDay(2024, 5, IndexOf(2024, 5, 20))));
    h.env.Advance(200);
    ASSERT_TRUE(form.Timer1->Enabled());
    h.env.ClearRecords();
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    EXPECT_EQ(State().TrayFlag, 1);
    EXPECT_FALSE(h.FormVisible(form));
    EXPECT_FALSE(h.OwnerVisible());
    EXPECT_TRUE(h.TrayRequests(h.TrayWindow(form)).empty());  // Hide leaves the icon
    // The order counts in this comparison: the owner window is hidden first, then the form.
    const std::vector<ShowWindowCall> hide = {{ui::Application().Handle(), SW_HIDE},
                                              {form.Handle(), SW_HIDE}};
    EXPECT_EQ(h.env.ShowWindowCalls(), hide);
    // Hide does not stop the walk. It runs on unseen, and its arrival finds TrayFlag at 1 and
    // sends the same pair of calls again, which leaves the hidden windows hidden.
    h.FinishAnimation(form);
    std::vector<ShowWindowCall> twice = hide;
    twice.insert(twice.end(), hide.begin(), hide.end());
    EXPECT_EQ(h.env.ShowWindowCalls(), twice);
    EXPECT_FALSE(h.FormVisible(form));
  });
}

TEST(TrayMode, OnlyTheFirstOpenShowsTheOwnedWindowedControls) {
  Harness h;
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND owner = ui::Application().Handle();
    const std::vector<ShowWindowCall> restore = {{owner, SW_RESTORE}, {form.Handle(), SW_RESTORE}};
    std::vector<ShowWindowCall> first = restore;
    // These are listed in the order in which the first Open shows them. Button1 is left out
    // because the layout makes it invisible, and the loop below checks that Open does not reveal
    // it.
    for (ui::TWinControl* c :
         std::vector<ui::TWinControl*>{form.Panel1, form.Calendar, form.ListBox1, form.ListBox2,
                                       form.Button2, form.Button3}) {
      first.push_back({c->Handle(), SW_SHOWDEFAULT});
    }
    const std::vector<std::vector<ShowWindowCall>> expected = {first, restore, restore};
    // The three passes open a hidden window, then one that is already open, then one hidden again
    // by Button2. The last two must send only the two restore calls.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      h.env.ClearRecords();
      ASSERT_TRUE(h.Open(form));
      EXPECT_EQ(h.env.ShowWindowCalls(), expected[i]) << "Open number " << i + 1;
      EXPECT_EQ(State().TrayFlag, 0);
      EXPECT_TRUE(h.FormVisible(form));
      EXPECT_FALSE(h.env.IsVisible(form.Button1->Handle()));
      if (i == 1) {
        ASSERT_TRUE(h.env.ClickButton(*form.Button2));  // Hide before the third Open
      }
    }
  });
}

TEST(TrayMode, WhileOpenTheRefreshShowsTodayInTheWindowAndTheIcon) {
  Harness h;
  h.Run({2024, 5, 20, 10, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND tray = h.TrayWindow(form);
    ASSERT_TRUE(h.Open(form));
    // A day with the same icon would prove nothing here, as an icon wrongly changed by the click
    // would look unchanged.
    const int other = DayWithOtherIcon(form, 2024, 5, 20);
    ASSERT_NE(other, 0);
    h.env.ClearRecords();
    ASSERT_TRUE(h.ClickDay(form, other));
    h.FinishAnimation(form);
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    h.env.ClearRecords();
    // Ticks count from the start of the run, as Timer2's hour does, so the difference lands
    // exactly on the first refresh however long the walks took.
    h.env.Advance(kHour - h.env.Ticks());
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2024, 5, 20}));
    ExpectShows(form, {2024, 5, 20});
    const auto requests = h.TrayRequests(tray);
    // One refresh updates the icon once, as a delete followed by an add. More requests would mean
    // that the refresh ran its update twice.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Code, NIM_DELETE);
    EXPECT_EQ(requests[1].Code, NIM_ADD);
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    EXPECT_EQ(State().TrayFlag, 0);
    EXPECT_TRUE(h.FormVisible(form));
    EXPECT_TRUE(h.env.ShowWindowCalls().empty());
  });
}

TEST(TrayMode, AfterHideTheIconWaitsForTheNextRun) {
  Harness h;
  h.Run({2024, 5, 20, 10, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND tray = h.TrayWindow(form);
    const int other = DayWithOtherIcon(form, 2024, 5, 20);
    ASSERT_NE(other, 0);
    ASSERT_TRUE(h.Open(form));
    ASSERT_TRUE(h.ClickDay(form, other));
    h.FinishAnimation(form);
    h.env.ClearRecords();
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    // This stops one millisecond short of the refresh, so the single millisecond below separates
    // what Hide does from what the refresh does.
    h.env.Advance(kHour - 1 - h.env.Ticks());
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);

    h.env.Advance(1);
    const auto requests = h.TrayRequests(tray);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Code, NIM_DELETE);
    EXPECT_EQ(requests[1].Code, NIM_ADD);
    // The user left another day selected, so an icon of today proves that the refresh moved the
    // calendar back before it updated the tray.
    EXPECT_EQ(requests[1].Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    h.FinishAnimation(form);
    ExpectShows(form, {2024, 5, 20});
    EXPECT_FALSE(h.FormVisible(form));
  });
}

// The hourly refresh returns calendar, lists, window and icon to today, whatever the
// user left behind; a later day or year click shows its own date.
struct RefreshCase {
  const char* name;
  headless::DateTime start;
  bool browse;             // open, choose 1987 / 6 / 20, then act
  // This is read only when browse is set; without it the window is still hidden from start-up.
  bool hide;               // ... then Hide
  ui::CalendarDate today;  // at the first refresh
  // The test library finds this function through the argument's type and prints the case's name in
  // place of its raw bytes.
  friend void PrintTo(const RefreshCase& c, std::ostream* out) { *out << c.name; }
};

class HourlyRefresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(HourlyRefresh, ShowsTodayEverywhere) {
  const RefreshCase& c = GetParam();
  Harness h;
  h.Run(c.start, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND tray = h.TrayWindow(form);
    if (c.browse) {
      ASSERT_TRUE(h.Open(form));
      ASSERT_TRUE(h.ClickYear(form, 1987));
      ASSERT_TRUE(h.ClickMonth(form, 6));
      ASSERT_TRUE(h.ClickDay(form, 20));
      h.FinishAnimation(form);
      ExpectShows(form, {1987, 6, 20});
      if (c.hide) {
        ASSERT_TRUE(h.env.ClickButton(*form.Button2));
      }
    }
    // The flag is 0 only for a case that browses and does not hide. The refresh has to leave it as
    // it was, and the visibility check below follows from it.
    const int flag = State().TrayFlag;
    h.env.ClearRecords();
    // Over midnight the new day runs the refresh once before the hour does.
    const bool over_midnight =
        !(c.today == ui::CalendarDate{static_cast<std::uint16_t>(c.start.Year),
                                      static_cast<std::uint16_t>(c.start.Month),
                                      static_cast<std::uint16_t>(c.start.Day)});
    const int refreshes = over_midnight ? 2 : 1;
    if (over_midnight) {
      // For a start at 23:30:00 this is ((24 - 23) * 60 - 30) * 60000 = 1800000 ms. Ticks already
      // spent on the walk and the clicks are taken off below.
      const std::int64_t to_midnight =
          ((24 - c.start.Hour) * 60 - c.start.Minute) * 60000LL - c.start.Second * 1000LL;
      // Midnight and the hour get a probe each, so that one run too many at one moment cannot make
      // up for a missing run at the other.
      RunProbe midnight(form);
      h.env.Advance(to_midnight - h.env.Ticks());
      midnight.Finish();
      EXPECT_EQ(midnight.Events(), 0);
      EXPECT_EQ(midnight.Runs(), 1);
    }
    RunProbe refresh(form);
    // The hour counts from start-up and the midnight run does not restart it: a program started at
    // 23:30 refreshes at 00:30.
    h.env.Advance(kHour - h.env.Ticks());
    refresh.Finish();
    EXPECT_EQ(refresh.Events(), 0);
    EXPECT_EQ(refresh.Runs(), 1);
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), c.today);
    EXPECT_EQ(SelectedText(*form.ListBox1), std::to_string(c.today.Year));
    EXPECT_EQ(SelectedText(*form.ListBox2), std::to_string(c.today.Month));
    ExpectShows(form, c.today);
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb,
              IconOf(form, c.today.Year, c.today.Month, c.today.Day).Argb);
    // Each refresh sends a delete and an add, so 2 requests are due within one day and 4 over
    // midnight.
    EXPECT_EQ(h.TrayRequests(tray).size(), 2u * refreshes);
    EXPECT_EQ(State().TrayFlag, flag);
    EXPECT_EQ(h.FormVisible(form), flag == 0);
    EXPECT_TRUE(h.env.MessageBoxes().empty());

    // A hidden window takes no clicks, so it is opened before the day and year are chosen.
    if (flag == 1) {
      ASSERT_TRUE(h.Open(form));
    }
    RunProbe day(form);
    // The clicked day must differ from today to count as a change. Days 9 and 10 exist in every
    // month, so the year click further down keeps the day too.
    const int other_day = c.today.Day == 9 ? 10 : 9;
    ASSERT_TRUE(h.ClickDay(form, other_day));
    day.Finish();
    EXPECT_EQ(day.Runs(), 1);
    h.FinishAnimation(form);
    ExpectShows(form, {c.today.Year, c.today.Month, other_day});
    RunProbe year(form);
    ASSERT_TRUE(h.ClickYear(form, c.today.Year + 1));
    year.Finish();
    EXPECT_EQ(year.Runs(), 1);
    h.FinishAnimation(form);
    ExpectShows(form, {c.today.Year + 1, c.today.Month, other_day});
  });
}

// The cases that start at 23:30 pass midnight and expect two refreshes, the others one. The last
// argument makes each case's name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, HourlyRefresh,
    ::testing::Values(
        RefreshCase{"left_alone_over_the_year_end",
                    {2024, 12, 31, 23, 30, 0, 0},
                    false,
                    false,
                    {2025, 1, 1}},
        RefreshCase{
            "left_alone_over_a_month_end", {2024, 5, 31, 23, 30, 0, 0}, false, false, {2024, 6, 1}},
        RefreshCase{"browsed_then_hidden", {2024, 5, 20, 10, 0, 0, 0}, true, true, {2024, 5, 20}},
        RefreshCase{
            "browsed_and_left_open", {2024, 5, 20, 10, 0, 0, 0}, true, false, {2024, 5, 20}},
        RefreshCase{
            "browsed_open_over_midnight", {2024, 5, 20, 23, 30, 0, 0}, true, false, {2024, 5, 21}}),
    [](const ::testing::TestParamInfo<RefreshCase>& p) { return p.param.name; });

// Started before the notification area is ready: the icon of today comes as soon as it
// is, and a program that gets none is never out of reach.
TEST(TrayMode, StartedBeforeTheNotificationAreaIsReady) {
  Harness h;
  // This has to come before Run, because the first adds are sent before the callback is entered. A
  // start-up whose adds are accepted sends three, and the first check below confirms that five
  // refusals outlast it.
  h.env.RefuseNextAdds(5);
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    const HWND tray = h.TrayWindow(form);
    EXPECT_FALSE(h.env.TrayIcon(tray).has_value());
    h.env.Advance(7000 - h.env.Ticks() - 1);
    EXPECT_FALSE(h.env.TrayIcon(tray).has_value());
    h.env.Advance(1);
    ASSERT_TRUE(h.env.TrayIcon(tray).has_value());
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    EXPECT_FALSE(h.FormVisible(form));
    // The one timer left is the hourly Timer2: the walk has arrived, and nothing goes on trying
    // once the icon is in place.
    EXPECT_EQ(h.env.Live().RunningTimers, 1);
  });
}

TEST(TrayMode, WithNoNotificationAreaTheWindowIsWithinReachAfterAMinute) {
  Harness h;
  h.env.SetNotificationAreaAvailable(false);
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    const HWND owner = ui::Application().Handle();
    h.FinishAnimation(form);
    // The check falls on both sides of the 61 second mark: still hidden one millisecond before it,
    // within reach on it.
    h.env.Advance(61000 - h.env.Ticks() - 1);
    EXPECT_FALSE(h.FormVisible(form));
    h.env.Advance(1);
    EXPECT_TRUE(h.FormVisible(form));
    EXPECT_TRUE(h.env.Window(form.Handle())->Minimized);
    // A tool window gets no taskbar button, so the style must be gone for the user to find the
    // minimised window there.
    EXPECT_EQ(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    // Being within reach does not count as open. The flag stays at 1, which is why the next walk
    // still ends in a hide.
    EXPECT_EQ(State().TrayFlag, 1);

    // The hourly refresh's walk ends in a hide, which keeps it minimised.
    h.env.Advance(kHour - h.env.Ticks());
    h.FinishAnimation(form);
    EXPECT_TRUE(h.FormVisible(form));

    h.env.SetNotificationAreaAvailable(true);
    // Thirty seconds are enough for the icon to be tried again and accepted. The owner then
    // becomes a tool window once more and leaves the taskbar.
    h.env.Advance(30000);
    ASSERT_TRUE(h.env.TrayIcon(h.TrayWindow(form)).has_value());
    EXPECT_EQ(h.env.TrayIcon(h.TrayWindow(form))->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    EXPECT_NE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(h.env.Live().RunningTimers, 1);
  });
}

// Within reach, the window restored from its taskbar entry is open as Open makes it: a
// date chosen walks there and the window stays, and the icon's return leaves it open,
// off the taskbar. Left minimised, the icon's return hides it.
TEST(TrayMode, TheRoundTripToTheTaskbarLeavesTheWindowAsTheUserLeftIt) {
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restored from the taskbar" : "left minimised");
    // Each pass gets its own harness and run, so the second does not inherit the flag or the
    // window state of the first.
    Harness h;
    h.env.SetNotificationAreaAvailable(false);
    h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
      const HWND owner = ui::Application().Handle();
      h.FinishAnimation(form);
      h.env.Advance(61000 - h.env.Ticks());
      ASSERT_TRUE(h.env.Window(form.Handle())->Minimized);
      if (restore) {
        ASSERT_TRUE(h.env.RestoreFromTaskbar());
        // Restoring from the taskbar clears the flag just as Open does. If it stayed at 1, the
        // walk below would end by putting the window away from the user.
        EXPECT_EQ(State().TrayFlag, 0);
        EXPECT_TRUE(h.FormVisible(form));
        EXPECT_FALSE(h.env.Window(form.Handle())->Minimized);
        const int far = FarthestDay(2024, 5, IndexOf(2024, 5, 20));
        ASSERT_TRUE(h.ClickDay(form, far));
        EXPECT_GT(h.FinishAnimation(form), 1);
        // Two more seconds pass after the arrival, so that a delayed minimise would show up as
        // well.
        h.env.Advance(2000);
        EXPECT_FALSE(h.env.Window(form.Handle())->Minimized) << "minimised itself after the walk";
        EXPECT_TRUE(h.FormVisible(form));
      }
      h.env.SetNotificationAreaAvailable(true);
      h.env.Advance(30000);
      ASSERT_TRUE(h.env.TrayIcon(h.TrayWindow(form)).has_value());
      EXPECT_NE(GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
      // With the icon back, the window and its owner stay visible only if the user had restored
      // them.
      EXPECT_EQ(h.FormVisible(form), restore);
      EXPECT_EQ(h.OwnerVisible(), restore);
      // With the owner a tool window again there is no taskbar entry to restore from, in either
      // pass.
      EXPECT_FALSE(h.env.RestoreFromTaskbar());
      if (restore) {
        EXPECT_FALSE(h.env.Window(form.Handle())->Minimized);
        // Hide leads into the tray again, not to the taskbar.
        ASSERT_TRUE(h.env.ClickButton(*form.Button2));
        EXPECT_FALSE(h.FormVisible(form));
      }
    });
  }
}

}  // namespace
}  // namespace window_test
