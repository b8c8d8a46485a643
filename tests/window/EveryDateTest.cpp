// Every date that the lists and the calendar can produce, driven through the controls:
// each year of the list, each month, and a day from each week of the calendar's grid.
// Each ends with the picture of its index and the labels of its month, the lists agree
// with the calendar, and no message box appears.
#include <iostream>
#include <string>

#include "Harness.h"

namespace window_test {
namespace {

class Sweep {
 public:
  Sweep(Harness& h, window::TForm1& form) : h_(h), form_(form) {}

  // After a user action: let the animation arrive, then compare.
  void Check(const char* action) {
    h_.FinishAnimation(form_);
    ++checked_;
    const ui::CalendarDate d = form_.Calendar->Date();
    const lunar::PhaseDays days = lunar::PrincipalPhaseDays(static_cast<std::uint16_t>(d.Year),
                                                            static_cast<std::uint16_t>(d.Month));
    const int index = lunar::PictureIndexOfDate(DateOf(d));
    const bool ok =
        !form_.Timer1->Enabled() && State().ShownIndex == index &&
        VisiblePicture(form_) == artwork::NumberOfIndex(index) &&
        form_.newmoon->Caption() == days.NewMoon && form_.firstq->Caption() == days.FirstQuarter &&
        form_.fullmoon->Caption() == days.FullMoon && form_.lastq->Caption() == days.LastQuarter &&
        SelectedText(*form_.ListBox1) == std::to_string(d.Year) &&
        SelectedText(*form_.ListBox2) == std::to_string(d.Month);
    if (!ok && ++failures_ <= 10) {
      ADD_FAILURE() << "after " << action << " the window does not show " << d.Year << "-"
                    << d.Month << "-" << d.Day << ": index " << State().ShownIndex << " (want "
                    << index << "), picture " << VisiblePicture(form_) << ", labels \""
                    << form_.newmoon->Caption() << "\" \"" << form_.firstq->Caption() << "\" \""
                    << form_.fullmoon->Caption() << "\" \"" << form_.lastq->Caption()
                    << "\", lists " << SelectedText(*form_.ListBox1) << "/"
                    << SelectedText(*form_.ListBox2);
    }
  }

  int Checked() const { return checked_; }
  int Failures() const { return failures_; }

 private:
  Harness& h_;
  window::TForm1& form_;
  int checked_ = 0;
  int failures_ = 0;
};

TEST(EveryDate, EndsWithItsPictureAndItsPhaseDays) {
  Harness h;
  int checked = 0;
  int failures = 0;
  h.Run({2024, 6, 15, 0, 5, 0, 0}, [&](window::TForm1& form) {
    h.FinishAnimation(form);
    ASSERT_TRUE(h.Open(form));
    Sweep sweep(h, form);
    for (int year = 1600; year <= 3600; ++year) {
      // A year's clicks take a few minutes of animation at most; the hourly refresh,
      // which moves the calendar to today and leaves the month list where it was, falls
      // between two years, and a click on today's month brings the month list back (the
      // year list stays on the year before until the next year click).
      const std::int64_t to_refresh = kHour - h.env.Ticks() % kHour;
      if (to_refresh < 10 * 60000) {
        h.env.Advance(to_refresh);
        h.FinishAnimation(form);
        ASSERT_TRUE(h.ClickMonth(form, form.Calendar->Month()));
      }
      ASSERT_TRUE(h.ClickYear(form, year));
      sweep.Check("a year click");
      for (int month = 1; month <= 12; ++month) {
        ASSERT_TRUE(h.ClickMonth(form, month));
        sweep.Check("a month click");
        for (int row = 0; row < ui::TCalendar::kRows; ++row) {
          for (int column = 0; column < ui::TCalendar::kColumns; ++column) {
            if (form.Calendar->CellDay(row, column) != 0) {
              ASSERT_TRUE(h.env.ClickCalendarCell(*form.Calendar, row, column));
              sweep.Check("a day click");
              break;
            }
          }
        }
      }
    }
    checked = sweep.Checked();
    failures = sweep.Failures();
  });
  EXPECT_EQ(failures, 0) << "of " << checked << " dates";
  EXPECT_GT(checked, 2001 * 12 * 5);
  EXPECT_TRUE(h.env.MessageBoxes().empty());
  std::cout << "[ figures  ] " << checked << " user actions checked\n";
}

}  // namespace
}  // namespace window_test
