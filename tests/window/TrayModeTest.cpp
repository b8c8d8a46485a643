// Tray mode: Open and Hide, the icon kept in step while hidden, and the hourly refresh.
#include <cstdlib>
#include <vector>

#include "Harness.h"

namespace window_test {
namespace {

using headless::ShowWindowCall;

// A day of the month whose phase icon differs from that of `day`.
int DayWithOtherIcon(const window::TForm1& form, int year, int month, int day) {
  const auto& icon = form.TrayIconTable(IndexOf(year, month, day))->Icon().Image().Argb;
  for (int d = 1; d <= ui::DaysInMonth(year, month); ++d) {
    if (form.TrayIconTable(IndexOf(year, month, d))->Icon().Image().Argb != icon) {
      return d;
    }
  }
  return 0;
}

// The day of the month whose picture index lies farthest from `index`.
int FarthestDay(int year, int month, int index) {
  int best = 1;
  for (int d = 1; d <= ui::DaysInMonth(year, month); ++d) {
    if (std::abs(IndexOf(year, month, d) - index) > std::abs(IndexOf(year, month, best) - index)) {
      best = d;
    }
  }
  return best;
}

const ui::IconImage& IconOf(const window::TForm1& form, int year, int month, int day) {
  return form.TrayIconTable(IndexOf(year, month, day))->Icon().Image();
}

TEST(TrayMode, OpenBeforeTheStartUpWalkArrivesKeepsTheWindowOpen) {
  Harness h;
  const int today = IndexOf(2024, 5, 20);
  ASSERT_GT(today, 3);
  h.Run({2024, 5, 20, 7, 0, 0, 0}, [&](window::TForm1& form) {
    h.env.Advance(200);
    ASSERT_TRUE(form.Timer1->Enabled());
    ASSERT_TRUE(h.Open(form));
    EXPECT_EQ(State().TrayFlag, 0);
    EXPECT_TRUE(h.FormVisible(form));
    EXPECT_FALSE(h.env.Window(form.Handle())->Minimized);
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
    ASSERT_TRUE(h.ClickDay(form, FarthestDay(2024, 5, IndexOf(2024, 5, 20))));
    h.env.Advance(200);
    ASSERT_TRUE(form.Timer1->Enabled());
    h.env.ClearRecords();
    ASSERT_TRUE(h.env.ClickButton(*form.Button2));
    EXPECT_EQ(State().TrayFlag, 1);
    EXPECT_FALSE(h.FormVisible(form));
    EXPECT_FALSE(h.OwnerVisible());
    EXPECT_TRUE(h.TrayRequests(h.TrayWindow(form)).empty());  // Hide leaves the icon
    const std::vector<ShowWindowCall> hide = {{ui::Application().Handle(), SW_HIDE},
                                              {form.Handle(), SW_HIDE}};
    EXPECT_EQ(h.env.ShowWindowCalls(), hide);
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
    for (ui::TWinControl* c :
         std::vector<ui::TWinControl*>{form.Panel1, form.Calendar, form.ListBox1, form.ListBox2,
                                       form.Button2, form.Button3}) {
      first.push_back({c->Handle(), SW_SHOWDEFAULT});
    }
    const std::vector<std::vector<ShowWindowCall>> expected = {first, restore, restore};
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

TEST(TrayMode, WhileOpenTheRefreshShowsTodayButLeavesTheIcon) {
  Harness h;
  h.Run({2024, 5, 20, 10, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND tray = h.TrayWindow(form);
    const auto icon = h.env.TrayIcon(tray)->Picture.Argb;
    ASSERT_TRUE(h.Open(form));
    ASSERT_TRUE(h.ClickDay(form, 5));
    h.FinishAnimation(form);
    ExpectShows(form, {2024, 5, 5});
    h.env.ClearRecords();
    h.env.Advance(kHour - h.env.Ticks());
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2024, 5, 20}));
    ExpectShows(form, {2024, 5, 20});
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, icon);
    EXPECT_TRUE(h.FormVisible(form));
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
    h.env.Advance(kHour - 1 - h.env.Ticks());
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, 2024, 5, 20).Argb);

    // The refresh: the calendar's date, then today, each with its icon.
    h.env.Advance(1);
    const auto requests = h.TrayRequests(tray);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].Code, NIM_DELETE);
    EXPECT_EQ(requests[1].Code, NIM_ADD);
    EXPECT_EQ(requests[1].Picture.Argb, IconOf(form, 2024, 5, other).Argb);
    EXPECT_EQ(requests[2].Code, NIM_DELETE);
    EXPECT_EQ(requests[3].Code, NIM_ADD);
    EXPECT_EQ(requests[3].Picture.Argb, IconOf(form, 2024, 5, 20).Argb);
    h.FinishAnimation(form);
    ExpectShows(form, {2024, 5, 20});
  });
}

// The refresh never touches the lists: after it moves the calendar to a month the month
// list does not show, it shows the date the calendar held before, and day and year
// clicks show nothing until a month is clicked.
TEST(HourlyRefresh, WithTheMonthListOnAnotherMonth) {
  Harness h;
  h.Run({2024, 12, 31, 23, 30, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    const HWND tray = h.TrayWindow(form);
    h.env.ClearRecords();

    h.env.Advance(kHour / 2 - h.env.Ticks());  // 00:00, 1 January 2025: the midnight run
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2025, 1, 1}));
    EXPECT_EQ(SelectedText(*form.ListBox1), "2024");
    EXPECT_EQ(SelectedText(*form.ListBox2), "12");
    ExpectShows(form, {2024, 12, 31});
    auto requests = h.TrayRequests(tray);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Picture.Argb, IconOf(form, 2024, 12, 31).Argb);
    EXPECT_FALSE(h.FormVisible(form));

    h.env.ClearRecords();
    h.env.Advance(kHour - h.env.Ticks());  // 00:30: the date the midnight run left
    h.FinishAnimation(form);
    ExpectShows(form, {2025, 1, 1});
    requests = h.TrayRequests(tray);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Picture.Argb, IconOf(form, 2025, 1, 1).Argb);
    EXPECT_EQ(SelectedText(*form.ListBox2), "12");

    ASSERT_TRUE(h.Open(form));
    RunProbe day(form);
    ASSERT_TRUE(h.ClickDay(form, 9));
    day.Finish();
    RunProbe year(form);
    ASSERT_TRUE(h.ClickYear(form, 2026));
    year.Finish();
    EXPECT_EQ(day.Runs() + year.Runs(), 0);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2026, 1, 9}));
    h.FinishAnimation(form);
    ExpectShows(form, {2025, 1, 1});

    RunProbe month(form);
    ASSERT_TRUE(h.ClickMonth(form, 1));
    month.Finish();
    EXPECT_EQ(month.Events(), 0);
    EXPECT_EQ(month.Runs(), 1);
    h.FinishAnimation(form);
    ExpectShows(form, {2026, 1, 9});
    EXPECT_TRUE(h.env.MessageBoxes().empty());
  });
}

}  // namespace
}  // namespace window_test
