// TCalendar: the set rules of its three date elements, UseCurrentDate, the grid model
// and the user's clicks and keys.
#include "calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Fixture.h"

namespace {

using ui::CalendarDate;

// Builds calendars on the form of the base fixture and records their change events. A test that
// cares about the events of one step clears the record just before that step.
class CalendarTest : public PlatformTest {
 protected:
  // A calendar on the form, made while the clock reads `today`.
  ui::TCalendar& MakeCalendar(CalendarDate today) {
    // The clock must be set before the calendar is made, because a new calendar takes its date
    // from it. Noon keeps the reading well away from midnight.
    env.SetNow({today.Year, today.Month, today.Day, 12, 0, 0, 0});
    auto& calendar = ui::Make<ui::TCalendar>(form);
    calendar.SetParent(&form);
    // Reads the date while the event runs, so the record also shows that the new date is already
    // in place when the handler is called.
    calendar.OnChange = [this, &calendar](ui::TComponent* sender) {
      EXPECT_EQ(sender, &calendar);
      changes.push_back(calendar.Date());
    };
    return calendar;
  }

  // Dates seen by the handler, oldest first. Calendars made in the same test all append to this
  // one list.
  std::vector<CalendarDate> changes;
};

enum class Element { Year, Month, Day };

// One call of one setter on a calendar that starts at a given date, with the date expected
// afterwards.
struct SetCase {
  const char* name;
  CalendarDate start;
  Element element;
  int value;
  CalendarDate result;  // equal to start: nothing changed
  // True when the setter must throw EConvertError; the date then stays at start.
  bool fails;
};

// Two kinds of refusal are told apart. A value outside its own range, such as day 31 in April or
// month 13, is ignored silently. A valid month or year that would leave the current day without a
// place throws instead of shortening the day: 31 March to April fails, while 30 March to April
// gives 30 April.
TEST_F(CalendarTest, TheSetRulesOfTheDateElements) {
  const std::vector<SetCase> cases = {
      {"another day", {2024, 3, 10}, Element::Day, 20, {2024, 3, 20}, false},
      {"the last day", {2024, 3, 10}, Element::Day, 31, {2024, 3, 31}, false},
      {"day 0", {2024, 3, 10}, Element::Day, 0, {2024, 3, 10}, false},
      {"a negative day", {2024, 3, 10}, Element::Day, -3, {2024, 3, 10}, false},
      {"a day past the month", {2024, 4, 10}, Element::Day, 31, {2024, 4, 10}, false},
      {"29 in a leap February", {2024, 2, 10}, Element::Day, 29, {2024, 2, 29}, false},
      {"30 in a leap February", {2024, 2, 10}, Element::Day, 30, {2024, 2, 10}, false},
      {"29 in a common February", {2023, 2, 10}, Element::Day, 29, {2023, 2, 10}, false},
      {"29 in February 2000", {2000, 2, 10}, Element::Day, 29, {2000, 2, 29}, false},
      {"29 in February 1900", {1900, 2, 10}, Element::Day, 29, {1900, 2, 10}, false},
      {"the same day", {2024, 3, 10}, Element::Day, 10, {2024, 3, 10}, false},
      {"another month", {2024, 3, 30}, Element::Month, 4, {2024, 4, 30}, false},
      {"month 0", {2024, 3, 10}, Element::Month, 0, {2024, 3, 10}, false},
      {"month 13", {2024, 3, 10}, Element::Month, 13, {2024, 3, 10}, false},
      {"the same month", {2024, 3, 10}, Element::Month, 3, {2024, 3, 10}, false},
      {"31 March to April", {2024, 3, 31}, Element::Month, 4, {2024, 3, 31}, true},
      {"30 January to February", {2024, 1, 30}, Element::Month, 2, {2024, 1, 30}, true},
      {"29 January to a leap February", {2024, 1, 29}, Element::Month, 2, {2024, 2, 29}, false},
      {"another year", {2024, 3, 10}, Element::Year, 1999, {1999, 3, 10}, false},
      {"year 0", {2024, 3, 10}, Element::Year, 0, {2024, 3, 10}, false},
      {"a negative year", {2024, 3, 10}, Element::Year, -2024, {2024, 3, 10}, false},
      {"the same year", {2024, 3, 10}, Element::Year, 2024, {2024, 3, 10}, false},
      {"29 February to a common year", {2024, 2, 29}, Element::Year, 2023, {2024, 2, 29}, true},
      {"29 February to 1900", {2000, 2, 29}, Element::Year, 1900, {2000, 2, 29}, true},
      {"29 February to a leap year", {2024, 2, 29}, Element::Year, 2028, {2028, 2, 29}, false},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new calendar per case starts with UseCurrentDate on, which the last check of the loop
    // relies on. Earlier calendars stay with the form, but nothing sets them again.
    ui::TCalendar& calendar = MakeCalendar(c.start);
    ASSERT_EQ(calendar.Date(), c.start);
    // Drops what earlier cases recorded, so the count below belongs to this setter call.
    changes.clear();
    auto set = [&] {
      switch (c.element) {
        case Element::Year:
          calendar.SetYear(c.value);
          break;
        case Element::Month:
          calendar.SetMonth(c.value);
          break;
        case Element::Day:
          calendar.SetDay(c.value);
          break;
      }
    };
    if (c.fails) {
      EXPECT_THROW(set(), ui::EConvertError);
    } else {
      EXPECT_NO_THROW(set());
    }
    EXPECT_EQ(calendar.Date(), c.result);
    // A real change raises one event and turns UseCurrentDate off. An ignored, equal or failing
    // value does neither, so the calendar keeps following the current date.
    const bool changed = !(c.result == c.start);
    EXPECT_EQ(changes.size(), changed ? 1u : 0u);
    EXPECT_EQ(calendar.UseCurrentDate(), !changed);
  }
}

TEST_F(CalendarTest, TheGridIsRedrawnAndThenOnChangeRunsToItsEndInsideTheSetter) {
  ui::TCalendar& calendar = MakeCalendar({2024, 3, 10});
  const HWND window = calendar.Handle();
  // Taken after the window has been made, so the difference measured in the handler comes from the
  // setter alone.
  const int syncs_before = env.Window(window)->Syncs;
  std::vector<std::string> steps;
  // Replaces the recording handler of the fixture, so this test follows its own list of steps.
  calendar.OnChange = [&](ui::TComponent*) {
    // The handler is entered twice, and the month tells the calls apart: 3 in the outer one, 4 in
    // the one raised by SetMonth below. Returning here keeps the inner call from running the outer
    // call's checks, which expect a single sync.
    if (calendar.Month() == 4) {
      steps.push_back("nested change");
      return;
    }
    EXPECT_EQ(calendar.Day(), 11);
    EXPECT_FALSE(calendar.UseCurrentDate());
    // The sync has already happened when the handler starts, which shows that the redraw comes
    // before the event.
    EXPECT_EQ(env.Window(window)->Syncs, syncs_before + 1);
    steps.push_back("change");
    // A set inside the handler runs its own handler before this one goes on.
    calendar.SetMonth(4);
    steps.push_back("change ends");
  };
  calendar.SetDay(11);
  steps.push_back("setter returned");
  // The nested change sits between the start and end of the outer one, and the setter returns
  // last. An event that was queued for later would put "setter returned" first.
  EXPECT_EQ(steps, (std::vector<std::string>{"change", "nested change", "change ends",
                                             "setter returned"}));
  EXPECT_EQ(calendar.Date(), (CalendarDate{2024, 4, 11}));
}

TEST_F(CalendarTest, AnErrorOfOnChangeReachesTheSettersCaller) {
  ui::TCalendar& calendar = MakeCalendar({2024, 3, 10});
  calendar.OnChange = [](ui::TComponent*) { throw ui::Exception("handler failed"); };
  // A setter called by the program lets the handler's exception through to its caller, unlike a
  // user's click, whose error ends in a message box.
  EXPECT_THROW(calendar.SetDay(12), ui::Exception);
  EXPECT_EQ(calendar.Day(), 12);  // the date was set before the event
}

TEST_F(CalendarTest, UseCurrentDate) {
  ui::TCalendar& calendar = MakeCalendar({2024, 3, 10});
  EXPECT_TRUE(calendar.UseCurrentDate());
  const HWND window = calendar.Handle();

  // The argument is in milliseconds: three days are 259,200,000, which still fits a 32-bit int.
  env.Advance(3 * 24 * 3600 * 1000);  // today is now 13 March
  calendar.SetUseCurrentDate(true);   // already true: nothing, not even a reload
  EXPECT_EQ(calendar.Date(), (CalendarDate{2024, 3, 10}));

  calendar.SetUseCurrentDate(false);  // only clears the setting
  EXPECT_FALSE(calendar.UseCurrentDate());
  EXPECT_EQ(calendar.Date(), (CalendarDate{2024, 3, 10}));

  // Moves away from both 10 and 13 March and turns the setting off, so that switching it on again
  // has a visible effect. The event this raises is cleared before counting.
  calendar.SetDay(20);
  changes.clear();
  const int syncs = env.Window(window)->Syncs;
  calendar.SetUseCurrentDate(true);  // loads today and redraws, with no event
  EXPECT_EQ(calendar.Date(), (CalendarDate{2024, 3, 13}));
  EXPECT_EQ(env.Window(window)->Syncs, syncs + 1);
  EXPECT_TRUE(changes.empty());
}

// Where each day of a month stands, checked against the standard library's weekdays
// for every month of 1600 to 3600 and both week starts the program could use.
TEST_F(CalendarTest, EveryDayStandsInItsWeekdaysColumnRowAfterRow) {
  using namespace std::chrono;
  ui::TCalendar& calendar = MakeCalendar({1600, 1, 1});
  for (int start_of_week : {0, 1}) {
    calendar.StartOfWeek = start_of_week;
    for (int y = 1600; y <= 3600; ++y) {
      // The day is 1 whenever the year or month changes in these loops, and the 1st exists in
      // every month. With a day such as 31, moving to a shorter month would throw.
      calendar.SetYear(y);
      for (int m = 1; m <= 12; ++m) {
        calendar.SetDay(1);
        calendar.SetMonth(m);
        const int length = ui::DaysInMonth(y, m);
        ASSERT_EQ(
            length,
            static_cast<int>(unsigned{
                year_month_day_last{year{y} / month{static_cast<unsigned>(m)} / last}.day()}));
        // The library counts weekdays from Sunday as 0 to Saturday as 6, the same base as
        // StartOfWeek, where 1 means Monday.
        const int first = static_cast<int>(
            weekday{sys_days{year{y} / month{static_cast<unsigned>(m)} / day{1}}}.c_encoding());
        const ui::TCalendar::Cell one = calendar.CellOf(1);
        ASSERT_EQ(one.Row, 0) << y << "-" << m;
        // Adding 7 keeps the left side of % from going negative. For a month that begins on a
        // Sunday in a week starting on Monday, (0 - 1 + 7) % 7 is 6, the last column.
        ASSERT_EQ(one.Column, (first - start_of_week + 7) % 7) << y << "-" << m;
        // Row-major, one day per cell, blank before the 1st and after the last.
        int expected = 0;
        for (int row = 0; row < ui::TCalendar::kRows; ++row) {
          for (int column = 0; column < ui::TCalendar::kColumns; ++column) {
            const int cell = row * ui::TCalendar::kColumns + column;
            const int lead = one.Column;
            // Lead is the number of blank cells before the 1st. With lead 6 and 28 days, cell 6
            // holds day 1, cell 33 holds day 28 and cell 34 gives 0.
            expected = cell >= lead && cell - lead < length ? cell - lead + 1 : 0;
            ASSERT_EQ(calendar.CellDay(row, column), expected)
                << y << "-" << m << " cell " << row << "," << column;
          }
        }
        // The two lookups must be inverses: the cell found for the last day has to give that day
        // back.
        const ui::TCalendar::Cell last = calendar.CellOf(length);
        ASSERT_EQ(calendar.CellDay(last.Row, last.Column), length);
      }
    }
  }
}

TEST_F(CalendarTest, DayNamesFollowTheStartOfTheWeek) {
  ui::TCalendar& calendar = MakeCalendar({2026, 2, 1});
  std::string names;
  for (int column = 0; column < ui::TCalendar::kColumns; ++column) {
    names += calendar.DayName(column) + " ";
  }
  EXPECT_EQ(names, "Sun Mon Tue Wed Thu Fri Sat ");
  // Assigning the field is enough; names and cell positions follow on the next call, with no
  // reload in between.
  calendar.StartOfWeek = 1;
  EXPECT_EQ(calendar.DayName(0), "Mon");
  EXPECT_EQ(calendar.DayName(6), "Sun");
  // February 2026 begins on a Sunday: the first cell with a Sunday start, the last
  // cell of the first row with a Monday start.
  EXPECT_EQ(calendar.CellDay(0, 6), 1);
  calendar.StartOfWeek = 0;
  EXPECT_EQ(calendar.CellDay(0, 0), 1);
  // With a Sunday start the 28 days fill rows 0 to 3 exactly, so row 4 begins blank.
  EXPECT_EQ(calendar.CellDay(4, 0), 0);
  // A day the month doesn't have is reported by row -1, so callers must test the row before using
  // the cell.
  EXPECT_EQ(calendar.CellOf(29).Row, -1);
  EXPECT_EQ(calendar.CellDay(6, 0), 0);  // outside the grid
}

TEST_F(CalendarTest, ADayAndAColumnAsAReaderSaysThem) {
  ui::TCalendar& calendar = MakeCalendar({2026, 12, 21});
  EXPECT_EQ(calendar.DateName(21), "Monday 21 December 2026");
  EXPECT_EQ(calendar.DateName(31), "Thursday 31 December 2026");
  // Days outside the month give an empty name rather than an error or a date in the next month.
  EXPECT_EQ(calendar.DateName(32), "");
  EXPECT_EQ(calendar.DateName(0), "");
  EXPECT_EQ(ui::TCalendar::Today(), (CalendarDate{2026, 12, 21}));
  // The calendar still stands on the 21st, which February has, so neither setter throws.
  calendar.SetYear(1600);
  calendar.SetMonth(2);
  EXPECT_EQ(calendar.DateName(29), "Tuesday 29 February 1600");  // a leap day of a century
  EXPECT_EQ(calendar.LongDayName(0), "Sunday");
  calendar.StartOfWeek = 1;
  EXPECT_EQ(calendar.LongDayName(0), "Monday");
  EXPECT_EQ(calendar.LongDayName(6), "Sunday");
  EXPECT_EQ(calendar.LongDayName(7), "");
}

TEST_F(CalendarTest, ClickingACellSelectsItsDayAndBlankCellsDoNothing) {
  ui::TCalendar& calendar = MakeCalendar({2026, 2, 10});  // February 2026: rows 0-3 full
  EXPECT_FALSE(env.ClickCalendarDay(calendar, 12));       // the form is not on screen yet
  ShowForm();
  ASSERT_TRUE(env.ClickCalendarDay(calendar, 12));
  EXPECT_EQ(calendar.Day(), 12);
  // True here means that the click was delivered, not that it selected something.
  ASSERT_TRUE(env.ClickCalendarCell(calendar, 4, 3));  // blank: after the 28th
  ASSERT_TRUE(env.ClickCalendarDay(calendar, 12));     // its own day: no change
  // Three clicks reached the calendar, but just the first changed the date and raised an event.
  EXPECT_EQ(changes, (std::vector<CalendarDate>{{2026, 2, 12}}));
  EXPECT_EQ(calendar.Month(), 2);
}

// A key whose target lies outside the month leaves the day alone instead of stopping at the
// nearest end: Down from 25 would be 32 and stays at 25, while Down from 24 reaches 31.
TEST_F(CalendarTest, TheKeyCursorMovesWithinTheMonthShown) {
  struct Case {
    int from;
    ui::CalendarKey key;
    int to;
  };
  using K = ui::CalendarKey;
  const std::vector<Case> cases = {
      {15, K::Left, 14}, {15, K::Right, 16}, {15, K::Up, 8},    {15, K::Down, 22},
      {15, K::Home, 1},  {15, K::End, 31},   {1, K::Left, 1},   {31, K::Right, 31},
      {3, K::Up, 3},     {25, K::Down, 25},  {24, K::Down, 31}, {1, K::Home, 1},
      {31, K::End, 31},
  };
  ui::TCalendar& calendar = MakeCalendar({2025, 3, 1});
  ShowForm();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << static_cast<int>(c.key));
    // March has 31 days, so all starting days in the table are accepted. The event this may raise
    // is cleared before the key is pressed.
    calendar.SetDay(c.from);
    changes.clear();
    ASSERT_TRUE(env.PressCalendarKey(calendar, c.key));
    EXPECT_EQ(calendar.Date(), (CalendarDate{2025, 3, c.to}));
    EXPECT_EQ(changes.size(), c.from == c.to ? 0u : 1u);
  }
}

TEST_F(CalendarTest, AnErrorOfOnChangeAfterAUserClickGoesToTheDefaultReport) {
  ui::TCalendar& calendar = MakeCalendar({2026, 2, 10});
  ShowForm();
  calendar.OnChange = [](ui::TComponent*) { throw ui::Exception("Nothing to show"); };
  // The click itself still succeeds: the exception is caught on the way out of the handler and
  // shown to the user.
  ASSERT_TRUE(env.ClickCalendarDay(calendar, 11));
  // Stops the test if the list is empty, since the next lines index into it.
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].Text, "Nothing to show");
  EXPECT_EQ(env.MessageBoxes()[0].Caption, "Platform test");
}

}  // namespace
