// The new day seen at once: the refresh also runs at local midnight, after the clock or
// the time zone is set and after a wake from sleep, and then at the next midnight again,
// on days of 23 and 25 hours too. And one program per session: a second start opens the
// running program's window exactly as its "Open" does, and adds nothing.
#include <functional>
#include <string>
#include <vector>

#include "Harness.h"

namespace window_test {
namespace {

constexpr std::int64_t kSecond = 1000;

const ui::IconImage& IconOf(const window::TForm1& form, const ui::CalendarDate& d) {
  return form.TrayIconTable(IndexOf(d.Year, d.Month, d.Day))->Icon().Image();
}

// Records every new-day event of the form, then runs the refresh it is bound to.
class NewDayProbe {
 public:
  NewDayProbe(headless::Environment& env, window::TForm1& form) : form_(form) {
    original_ = form.NewDay->OnDayChange;
    form.NewDay->OnDayChange = [this, &env](ui::TComponent* sender) {
      at.push_back(env.Now());
      ticks.push_back(env.Ticks());
      original_(sender);
    };
  }
  ~NewDayProbe() { form_.NewDay->OnDayChange = original_; }
  std::vector<headless::DateTime> at;
  std::vector<std::int64_t> ticks;

 private:
  window::TForm1& form_;
  ui::TNotifyEvent original_;
};

struct DayCase {
  const char* name;
  int zone;  // minutes from universal time
  std::vector<std::pair<headless::DateTime, int>> changes;
  headless::DateTime start;
  // Runs five seconds after the start; the new-day event must follow at once, or (for a
  // midnight) exactly when the clock reaches it.
  std::function<void(Harness&, const NewDayProbe&)> change;
  headless::DateTime event;  // the wall clock at the event
  std::int64_t next;         // from the event to the next midnight's event
};

void ToMidnightInFiveSeconds(Harness& h, const NewDayProbe& probe) {
  h.env.Advance(5 * kSecond - 1);
  EXPECT_TRUE(probe.at.empty()) << "an event before midnight";
  h.env.Advance(1);
}

const std::vector<DayCase>& DayCases() {
  static const std::vector<DayCase> cases = {
      {"midnight",
       0,
       {},
       {2024, 3, 14, 23, 59, 50},
       ToMidnightInFiveSeconds,
       {2024, 3, 15},
       24 * kHour},
      {"midnight before a day of 23 hours",
       -300,
       {{{2024, 3, 10, 2}, -240}},
       {2024, 3, 9, 23, 59, 50},
       ToMidnightInFiveSeconds,
       {2024, 3, 10},
       23 * kHour},
      {"midnight before a day of 25 hours",
       -240,
       {{{2024, 11, 3, 2}, -300}},
       {2024, 11, 2, 23, 59, 50},
       ToMidnightInFiveSeconds,
       {2024, 11, 3},
       25 * kHour},
      {"clock set forward",
       0,
       {},
       {2024, 3, 14, 12, 0},
       [](Harness& h, const NewDayProbe&) {
         h.env.SetNow({2024, 3, 16, 9, 0});
       },
       {2024, 3, 16, 9, 0},
       15 * kHour},
      {"clock set back",
       0,
       {},
       {2024, 3, 16, 12, 0},
       [](Harness& h, const NewDayProbe&) {
         h.env.SetNow({2024, 3, 14, 20, 0});
       },
       {2024, 3, 14, 20, 0},
       4 * kHour},
      {"time zone set",
       0,
       {},
       {2024, 3, 14, 23, 0},
       [](Harness& h, const NewDayProbe&) { h.env.SetTimeZone(120); },
       {2024, 3, 15, 1, 0, 5},
       23 * kHour - 5 * kSecond},
      {"wake after a night's sleep",
       0,
       {},
       {2024, 3, 14, 22, 0},
       [](Harness& h, const NewDayProbe&) { h.env.SleepFor(9 * kHour); },
       {2024, 3, 15, 7, 0, 5},
       17 * kHour - 5 * kSecond},
  };
  return cases;
}

// The calendar's month stays the month list's in these cases, so they hold for the
// refresh as it is; the month end is the case below.
TEST(NewDay, TheRefreshRunsAtOnceAndAgainAtTheNextMidnight) {
  for (const DayCase& c : DayCases()) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.env.SetTimeZone(c.zone);
    for (const auto& [at, offset] : c.changes) {
      h.env.ScheduleOffsetChange(at, offset);
    }
    h.Run(c.start, [&](window::TForm1& form) {
      h.FinishAnimation(form);
      ASSERT_FALSE(h.FormVisible(form));
      NewDayProbe probe(h.env, form);
      h.env.Advance(5 * kSecond - h.env.Ticks());
      ASSERT_TRUE(probe.at.empty());
      const HWND tray = h.TrayWindow(form);

      c.change(h, probe);
      ASSERT_EQ(probe.at.size(), 1u);
      EXPECT_EQ(probe.at[0], c.event);
      const ui::CalendarDate today{c.event.Year, c.event.Month, c.event.Day};
      EXPECT_EQ(form.Calendar->Date(), today);
      EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, today).Argb);
      h.FinishAnimation(form);
      ExpectShows(form, today);
      EXPECT_FALSE(h.FormVisible(form));

      // Asleep until the next midnight, which falls on its own local 00:00.
      h.env.Advance(probe.ticks[0] + c.next - 1 - h.env.Ticks());
      ASSERT_EQ(probe.at.size(), 1u);
      h.env.Advance(1);
      ASSERT_EQ(probe.at.size(), 2u);
      EXPECT_EQ(probe.at[1].Hour * 3600000 + probe.at[1].Minute * 60000 +
                    probe.at[1].Second * 1000 + probe.at[1].Millisecond,
                0);
      h.FinishAnimation(form);
      ExpectShows(form, h.env.Today());
      EXPECT_EQ(h.env.TrayIcon(tray)->Picture.Argb, IconOf(form, h.env.Today()).Argb);
    });
  }
}

// Left alone in the tray across a month end, the midnight run shows the new month.
TEST(NewDay, AMonthEndWithNoUserActionShowsTheNewDayAtMidnight) {
  Harness h;
  h.Run({2024, 5, 31, 23, 30, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    NewDayProbe probe(h.env, form);
    h.env.Advance(30 * 60 * kSecond - h.env.Ticks());
    ASSERT_EQ(probe.at.size(), 1u);
    EXPECT_EQ(probe.at[0], (headless::DateTime{2024, 6, 1}));
    EXPECT_EQ(SelectedText(*form.ListBox1), "2024");
    EXPECT_EQ(SelectedText(*form.ListBox2), "6");
    EXPECT_EQ(h.env.TrayIcon(h.TrayWindow(form))->Picture.Argb, IconOf(form, {2024, 6, 1}).Argb);
    h.FinishAnimation(form);
    ExpectShows(form, {2024, 6, 1});
    EXPECT_FALSE(h.FormVisible(form));
  });
}

// What a user sees after the program was asked to open: the same whether the menu's
// "Open" asked or a second start did.
struct Opened {
  std::vector<headless::ShowWindowCall> shows;
  std::size_t requests = 0;
  int tray_flag = -1;
  bool form_visible = false;
  bool owner_visible = false;
  headless::LiveCounts live;
  std::size_t icons = 0;
  bool claimed = false;
};

Opened RunAndOpen(bool by_second_start, int* second_exit) {
  Harness h;
  Opened seen;
  const int exit = h.Run({2024, 3, 14, 9, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    h.env.ClearRecords();
    seen.claimed = h.env.SessionClaimed();
    const headless::LiveCounts before = h.env.Live();
    if (by_second_start) {
      *second_exit = window::RunVellomira();
    } else {
      EXPECT_TRUE(h.Open(form));
    }
    seen.shows = h.env.ShowWindowCalls();
    seen.requests = h.env.NotifyRequests().size();
    seen.tray_flag = State().TrayFlag;
    seen.form_visible = h.FormVisible(form);
    seen.owner_visible = h.OwnerVisible();
    seen.icons = h.env.TrayIcons().size();
    seen.live = h.env.Live();
    EXPECT_EQ(seen.live, before) << "the open made or lost a window, icon or timer";
  });
  EXPECT_EQ(exit, 0);
  EXPECT_FALSE(h.env.SessionClaimed()) << "the claim outlived the program";
  return seen;
}

TEST(SingleInstance, ASecondStartOpensTheWindowExactlyAsOpenDoes) {
  int second_exit = -1;
  const Opened by_menu = RunAndOpen(false, nullptr);
  const Opened by_start = RunAndOpen(true, &second_exit);
  EXPECT_EQ(second_exit, 0);
  EXPECT_TRUE(by_start.claimed);
  EXPECT_TRUE(by_start.form_visible);
  EXPECT_TRUE(by_start.owner_visible);
  EXPECT_EQ(by_start.tray_flag, 0);
  EXPECT_EQ(by_start.icons, 1u);
  EXPECT_EQ(by_start.requests, 0u) << "the second start touched the notification area";
  EXPECT_EQ(by_start.shows, by_menu.shows);
  EXPECT_EQ(by_start.form_visible, by_menu.form_visible);
  EXPECT_EQ(by_start.tray_flag, by_menu.tray_flag);
}

}  // namespace
}  // namespace window_test

namespace window_test {
namespace {

// The clock on a day outside the year list, and the midnight that follows: the calendar,
// the pictures and the icon show the real date, and no list claims a year or month that
// is not shown; on a listed year both lists are right again at once.
struct EdgeDay {
  ui::CalendarDate day;
  const char* year_item;  // "(none)": no selection
  const char* month_item;
  ui::CalendarDate next;
  const char* next_year_item;
  const char* next_month_item;
};

void ExpectListsAndDate(Harness& h, window::TForm1& form, const ui::CalendarDate& d,
                        const char* year_item, const char* month_item) {
  EXPECT_EQ(form.Calendar->Year(), d.Year);
  EXPECT_EQ(form.Calendar->Month(), d.Month);
  EXPECT_EQ(form.Calendar->Day(), d.Day);
  EXPECT_EQ(SelectedText(*form.ListBox1), year_item) << d.Year << "-" << d.Month << "-" << d.Day;
  EXPECT_EQ(SelectedText(*form.ListBox2), month_item) << d.Year << "-" << d.Month << "-" << d.Day;
  EXPECT_EQ(h.env.TrayIcon(h.TrayWindow(form))->Picture.Argb, IconOf(form, d).Argb);
  h.FinishAnimation(form);
  ExpectShows(form, d);
}

class OutsideTheYearList : public ::testing::TestWithParam<EdgeDay> {};

TEST_P(OutsideTheYearList, NoListClaimsADateThatIsNotShown) {
  const EdgeDay c = GetParam();
  Harness h;
  h.Run({c.day.Year, c.day.Month, c.day.Day, 23, 59, 55, 0}, [&](window::TForm1& form) {
    ExpectListsAndDate(h, form, c.day, c.year_item, c.month_item);
    NewDayProbe probe(h.env, form);
    h.env.Advance(5 * kSecond - h.env.Ticks());
    ASSERT_EQ(probe.at.size(), 1u);
    ExpectListsAndDate(h, form, c.next, c.next_year_item, c.next_month_item);
    EXPECT_FALSE(h.FormVisible(form));

    // The user's month click on a year outside the list moves the calendar and claims
    // nothing; a year click brings both lists back with the calendar.
    ASSERT_TRUE(h.Open(form));
    h.FinishAnimation(form);
    if (SelectedText(*form.ListBox1) == "(none)") {
      ASSERT_TRUE(h.ClickMonth(form, 3));
      EXPECT_EQ(form.Calendar->Month(), 3);
      EXPECT_EQ(SelectedText(*form.ListBox1), "(none)");
      EXPECT_EQ(SelectedText(*form.ListBox2), "(none)");
      h.FinishAnimation(form);
      ExpectShows(form, {c.next.Year, 3, c.next.Day});
    }
    ASSERT_TRUE(h.ClickYear(form, 2000));
    EXPECT_EQ(SelectedText(*form.ListBox1), "2000");
    EXPECT_EQ(SelectedText(*form.ListBox2), std::to_string(form.Calendar->Month()));
    h.FinishAnimation(form);
    ExpectShows(form, {2000, form.Calendar->Month(), form.Calendar->Day()});
  });
  EXPECT_TRUE(h.env.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EdgeDays, OutsideTheYearList,
    ::testing::Values(EdgeDay{{1599, 12, 31}, "(none)", "(none)", {1600, 1, 1}, "1600", "1"},
                      EdgeDay{{1600, 1, 1}, "1600", "1", {1600, 1, 2}, "1600", "1"},
                      EdgeDay{{3600, 12, 31}, "3600", "12", {3601, 1, 1}, "(none)", "(none)"},
                      EdgeDay{{3601, 1, 1}, "(none)", "(none)", {3601, 1, 2}, "(none)", "(none)"},
                      EdgeDay{
                          {9999, 12, 31}, "(none)", "(none)", {10000, 1, 1}, "(none)", "(none)"}),
    [](const ::testing::TestParamInfo<EdgeDay>& param) {
      const ui::CalendarDate& d = param.param.day;
      return "day_" + std::to_string(d.Year) + "_" + std::to_string(d.Month) + "_" +
             std::to_string(d.Day);
    });

}  // namespace
}  // namespace window_test
