// Date selection with the lists and the calendar: what one user action runs, the day
// lowered by a month click, and the day error of a year click onto a missing 29 February.
#include <string>

#include "Harness.h"

namespace window_test {
namespace {

enum class Click { Day, Year, Month };

struct ActionCase {
  const char* name;
  ui::CalendarDate from;  // today at start-up, so calendar and lists agree
  Click click;
  int value;
  ui::CalendarDate to;
  int events;  // the calendar's change events
  int runs;    // runs of the show-phase command
  bool day_error;
};

void PrintTo(const ActionCase& c, std::ostream* out) {
  *out << c.name;
}

class OneUserAction : public ::testing::TestWithParam<ActionCase> {
 protected:
  Harness h;
};

TEST_P(OneUserAction, RunsWhatTheActionRuns) {
  const ActionCase c = GetParam();
  h.Run({c.from.Year, c.from.Month, c.from.Day, 9, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    ASSERT_EQ(State().TrayFlag, 0);
    h.env.ClearRecords();

    RunProbe probe(form);
    bool reached = false;
    switch (c.click) {
      case Click::Day:
        reached = h.ClickDay(form, c.value);
        break;
      case Click::Year:
        reached = h.ClickYear(form, c.value);
        break;
      case Click::Month:
        reached = h.ClickMonth(form, c.value);
        break;
    }
    probe.Finish();
    ASSERT_TRUE(reached);
    EXPECT_EQ(probe.Events(), c.events);
    EXPECT_EQ(probe.Runs(), c.runs);
    EXPECT_EQ(form.Calendar->Date(), c.to);
    EXPECT_EQ(h.env.MessageBoxes().size(), c.day_error ? 1u : 0u);
    // The lists show the calendar's year and month after every action.
    EXPECT_EQ(SelectedText(*form.ListBox1), std::to_string(c.to.Year));
    EXPECT_EQ(SelectedText(*form.ListBox2), std::to_string(c.to.Month));

    h.FinishAnimation(form);
    ExpectShows(form, c.to);
    // The window is open: no run touches the icon, no arrival hides the window.
    EXPECT_TRUE(h.TrayRequests(h.TrayWindow(form)).empty());
    EXPECT_TRUE(h.FormVisible(form));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneUserAction,
    ::testing::Values(
        ActionCase{"day_other", {2024, 5, 14}, Click::Day, 20, {2024, 5, 20}, 1, 1, false},
        ActionCase{"day_own", {2024, 5, 14}, Click::Day, 14, {2024, 5, 14}, 0, 0, false},
        ActionCase{"year_other", {2024, 5, 14}, Click::Year, 1987, {1987, 5, 14}, 1, 1, false},
        ActionCase{"year_own", {2024, 5, 14}, Click::Year, 2024, {2024, 5, 14}, 0, 0, false},
        ActionCase{
            "year_leap_day_to_common", {2024, 2, 29}, Click::Year, 2023, {2024, 2, 29}, 0, 0, true},
        ActionCase{
            "year_leap_day_to_leap", {2024, 2, 29}, Click::Year, 2000, {2000, 2, 29}, 1, 1, false},
        ActionCase{"month_other", {2024, 5, 14}, Click::Month, 6, {2024, 6, 14}, 1, 2, false},
        ActionCase{
            "month_31_march_to_april", {2024, 3, 31}, Click::Month, 4, {2024, 4, 30}, 2, 2, false},
        ActionCase{
            "month_31_to_september", {2023, 8, 31}, Click::Month, 9, {2023, 9, 30}, 2, 2, false},
        ActionCase{
            "month_30_to_june_kept", {2023, 4, 30}, Click::Month, 6, {2023, 6, 30}, 1, 2, false},
        ActionCase{"month_31_january_to_february",
                   {2023, 1, 31},
                   Click::Month,
                   2,
                   {2023, 2, 28},
                   2,
                   2,
                   false},
        ActionCase{"month_31_january_to_february_leap",
                   {2024, 1, 31},
                   Click::Month,
                   2,
                   {2024, 2, 28},
                   2,
                   2,
                   false},
        ActionCase{"month_29_march_to_february_leap",
                   {2024, 3, 29},
                   Click::Month,
                   2,
                   {2024, 2, 28},
                   2,
                   2,
                   false},
        ActionCase{"month_own", {2024, 5, 14}, Click::Month, 5, {2024, 5, 14}, 0, 1, false},
        ActionCase{"month_february_on_29_february",
                   {2024, 2, 29},
                   Click::Month,
                   2,
                   {2024, 2, 28},
                   1,
                   2,
                   false}),
    [](const ::testing::TestParamInfo<ActionCase>& param) {
      return std::string(param.param.name);
    });

// 29 February 2024, click "2023": the message box as the system words it, the calendar
// keeps its date and nothing is shown anew; then the year list returns to the calendar's
// year, so that picking the 28th shows 28 February of the year the list shows.
TEST(DayError, YearClickOntoAMissingLeapDay) {
  Harness h;
  h.Run({2024, 2, 29, 9, 0, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    h.env.ClearRecords();

    std::string list_while_open;
    bool ticked_while_open = false;
    h.env.WhileNextMessageBoxOpen([&](const headless::MessageBoxRecord&) {
      list_while_open = SelectedText(*form.ListBox1);
      // The box runs the event loop: the clocks and timers go on meanwhile.
      const std::int64_t before = h.env.Ticks();
      h.env.Advance(500);
      ticked_while_open = h.env.Ticks() == before + 500;
    });
    RunProbe probe(form);
    ASSERT_TRUE(h.ClickYear(form, 2023));
    probe.Finish();

    ASSERT_EQ(h.env.MessageBoxes().size(), 1u);
    EXPECT_EQ(h.env.MessageBoxes()[0].Text, kDayError);
    EXPECT_EQ(h.env.MessageBoxes()[0].Caption, kTitle);
    EXPECT_EQ(list_while_open, "2023");  // nothing is undone while the message shows
    EXPECT_TRUE(ticked_while_open);
    EXPECT_EQ(probe.Runs(), 0);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2024, 2, 29}));
    EXPECT_EQ(SelectedText(*form.ListBox1), "2024");
    ExpectShows(form, {2024, 2, 29});

    ASSERT_TRUE(h.ClickDay(form, 28));
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2024, 2, 28}));
    EXPECT_EQ(SelectedText(*form.ListBox1), "2024");
    EXPECT_EQ(State().SelectedDate.year, 2024);
    ExpectShows(form, {2024, 2, 28});

    // And the year the user wanted is one click away.
    ASSERT_TRUE(h.ClickYear(form, 2023));
    h.FinishAnimation(form);
    EXPECT_EQ(form.Calendar->Date(), (ui::CalendarDate{2023, 2, 28}));
    ExpectShows(form, {2023, 2, 28});
    EXPECT_EQ(h.env.MessageBoxes().size(), 1u);
  });
}

}  // namespace
}  // namespace window_test
