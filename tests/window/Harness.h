// Runs the whole program on the headless backend and drives it as a user would: through
// the tray menu, the lists, the calendar and the buttons, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ModuleState.h"
#include "TForm1.h"
#include "Vellomira.h"
#include "headless.h"
#include "lunar.h"

namespace window_test {

inline constexpr const char* kTitle = "Vellomira V1.5";
inline constexpr const char* kDayError = "Day error, please choose day manually";
inline constexpr int kOpenItem = 0;  // PopupMenu1: Open, separator, Exit
inline constexpr int kExitItem = 2;
inline constexpr std::int64_t kHour = 3600000;

inline window::TForm1& Form1() {
  return static_cast<window::TForm1&>(*ui::Application().MainForm());
}

inline const window::ModuleState& State() {
  return window::State();
}

inline lunar::Date DateOf(const ui::CalendarDate& d) {
  return {static_cast<std::uint16_t>(d.Day), static_cast<std::uint16_t>(d.Month),
          static_cast<std::uint16_t>(d.Year)};
}

inline int IndexOf(int year, int month, int day) {
  return lunar::PictureIndexOfDate(DateOf({year, month, day}));
}

// The first day of the month whose picture index is `index`, or 0.
inline int DayWithIndex(int year, int month, int index) {
  for (int day = 1; day <= ui::DaysInMonth(year, month); ++day) {
    if (IndexOf(year, month, day) == index) {
      return day;
    }
  }
  return 0;
}

inline std::string SelectedText(const ui::TListBox& list) {
  return list.ItemIndex() < 0 ? std::string("(none)") : list.Item(list.ItemIndex());
}

inline int ItemOf(const ui::TListBox& list, const std::string& text) {
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Item(i) == text) {
      return i;
    }
  }
  return -1;
}

// N of the one visible moon picture, 0 when none is visible, -1 when more than one is.
inline int VisiblePicture(const window::TForm1& form) {
  int shown = 0;
  for (int n = 1; n <= artwork::kArtworkCount; ++n) {
    if (form.MoonPicture(n)->Visible()) {
      shown = shown == 0 ? n : -1;
    }
  }
  return shown;
}

// What the window shows for a date once its animation has arrived.
inline void ExpectShows(const window::TForm1& form, const ui::CalendarDate& d) {
  const lunar::PhaseDays days = lunar::PrincipalPhaseDays(static_cast<std::uint16_t>(d.Year),
                                                          static_cast<std::uint16_t>(d.Month));
  const int index = lunar::PictureIndexOfDate(DateOf(d));
  EXPECT_EQ(State().ShownIndex, index) << d.Year << "-" << d.Month << "-" << d.Day;
  EXPECT_EQ(VisiblePicture(form), artwork::NumberOfIndex(index))
      << d.Year << "-" << d.Month << "-" << d.Day;
  EXPECT_EQ(form.newmoon->Caption(), days.NewMoon);
  EXPECT_EQ(form.firstq->Caption(), days.FirstQuarter);
  EXPECT_EQ(form.fullmoon->Caption(), days.FullMoon);
  EXPECT_EQ(form.lastq->Caption(), days.LastQuarter);
}

// Counts, over one user action, the calendar's change events and the runs of the
// show-phase command. A run always empties the day-list labels before it fills them, so
// a mark written into `newmoon` is gone after a run. The mark is set before the action
// and again around each change event, so that every stretch between two events (and
// after the last one) tells whether a run happened in it. No stretch can hold two runs:
// a change event runs the command at most once, and so does the direct call that ends
// a month click.
class RunProbe {
 public:
  explicit RunProbe(window::TForm1& form) : form_(form), shown_(form.newmoon->Caption()) {
    original_ = form_.Calendar->OnChange;
    form_.Calendar->OnChange = [this](ui::TComponent* sender) {
      ++events_;
      Settle();
      original_(sender);
      Settle();
    };
    form_.newmoon->SetCaption(kMark);
  }
  ~RunProbe() { Finish(); }

  // Ends the count; the label shows the last run's text again.
  void Finish() {
    if (finished_) {
      return;
    }
    finished_ = true;
    Count();
    form_.newmoon->SetCaption(shown_);
    form_.Calendar->OnChange = original_;
  }
  int Events() const { return events_; }
  int Runs() const { return runs_; }

 private:
  static constexpr const char* kMark = "\x01 no run \x01";
  void Count() {
    if (form_.newmoon->Caption() != kMark) {
      ++runs_;
      shown_ = form_.newmoon->Caption();
    }
  }
  void Settle() {
    Count();
    form_.newmoon->SetCaption(kMark);
  }

  window::TForm1& form_;
  ui::TNotifyEvent original_;
  std::string shown_;
  int events_ = 0;
  int runs_ = 0;
  bool finished_ = false;
};

// The environment comes first: it must outlive the program.
class Harness {
 public:
  headless::Environment env;

  // Runs the program from start-up to its end with `body` as the event loop's work,
  // `now` being the wall clock at start. Returns the program's exit code.
  int Run(const headless::DateTime& now, const std::function<void(window::TForm1&)>& body) {
    env.SetNow(now);
    env.ScriptEventLoop({[&body] { body(Form1()); }});
    return window::RunVellomira();
  }

  HWND TrayWindow(const window::TForm1& form) const { return form.Traymoon->NotifyData().hWnd; }

  // The requests that Traymoon made, oldest first.
  std::vector<headless::NotifyRequest> TrayRequests(HWND tray) const {
    std::vector<headless::NotifyRequest> out;
    for (const auto& r : env.NotifyRequests()) {
      if (r.Window == tray) {
        out.push_back(r);
      }
    }
    return out;
  }

  // A right press on the tray icon with item `item` chosen in the menu it opens.
  bool ChooseInTrayMenu(const window::TForm1& form, int item) {
    env.ChooseInNextPopup(item);
    const bool pressed = env.SendTrayMouse(TrayWindow(form), WM_RBUTTONDOWN);
    const bool released = env.SendTrayMouse(TrayWindow(form), WM_RBUTTONUP);
    return pressed && released;
  }
  bool Open(const window::TForm1& form) { return ChooseInTrayMenu(form, kOpenItem); }

  // Ticks the animation until it stops; the number of ticks, at most 31.
  int FinishAnimation(const window::TForm1& form) {
    int ticks = 0;
    while (form.Timer1->Enabled() && ticks <= artwork::kIndexCount) {
      env.Advance(100);
      ++ticks;
    }
    return ticks;
  }

  bool FormVisible(window::TForm1& form) const { return env.IsVisible(form.Handle()); }
  bool OwnerVisible() const { return env.IsVisible(ui::Application().Handle()); }

  bool ClickYear(window::TForm1& form, int year) {
    return env.SelectListItem(*form.ListBox1, ItemOf(*form.ListBox1, std::to_string(year)));
  }
  bool ClickMonth(window::TForm1& form, int month) {
    return env.SelectListItem(*form.ListBox2, ItemOf(*form.ListBox2, std::to_string(month)));
  }
  bool ClickDay(window::TForm1& form, int day) { return env.ClickCalendarDay(*form.Calendar, day); }
};

}  // namespace window_test
