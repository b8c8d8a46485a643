// Start-up to the hidden state, the layout it builds, and the ways the program ends.
#include <string>
#include <vector>

#include "Harness.h"
#include "assets.h"

namespace window_test {
namespace {

using headless::DateTime;
using headless::NotifyRequest;

class Startup : public ::testing::Test {
 protected:
  Harness h;
};

TEST_F(Startup, RunsTwiceUpdatesTheIconAndHidesWhenTheWalkArrives) {
  const DateTime start{2024, 5, 20, 10, 17, 0, 0};
  const int today = IndexOf(2024, 5, 20);
  ASSERT_GT(today, 2) << "the walk must take a few steps";
  // Before the program runs, and so again after an earlier run ended, the module state
  // is all zero.
  EXPECT_EQ(State().TargetIndex, 0);
  EXPECT_EQ(State().ShownIndex, 0);
  EXPECT_EQ(State().TrayFlag, 0);
  EXPECT_EQ(State().SelectedDate.year, 0);
  for (const ui::TImage* slot : State().PictureSlots) {
    EXPECT_EQ(slot, nullptr);
  }

  const int code = h.Run(start, [&](window::TForm1& form) {
    const HWND tray = h.TrayWindow(form);
    const HWND owner = ui::Application().Handle();

    // Before the loop: the start icon, then today's phase icon by delete and add, twice
    // (one tray update in each of the two show-phase runs).
    const std::vector<NotifyRequest> requests = h.TrayRequests(tray);
    const std::vector<DWORD> codes = {NIM_ADD, NIM_DELETE, NIM_ADD, NIM_DELETE, NIM_ADD};
    ASSERT_EQ(requests.size(), codes.size());
    const ui::IconImage& phase_icon = form.TrayIconTable(today)->Icon().Image();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(requests[i].Code, codes[i]) << i;
      EXPECT_EQ(requests[i].Tip, kTitle) << i;
    }
    EXPECT_EQ(requests[0].Picture.Width, 32);
    EXPECT_EQ(requests[2].Picture.Argb, phase_icon.Argb);
    EXPECT_EQ(requests[4].Picture.Argb, phase_icon.Argb);
    ASSERT_EQ(h.env.TrayIcons().size(), 1u);
    EXPECT_EQ(h.env.TrayIcons()[0].Window, tray);
    // The holders only ever ask for their icons to stay out.
    for (const NotifyRequest& r : h.env.NotifyRequests()) {
      if (r.Window != tray) {
        EXPECT_EQ(r.Code, NIM_DELETE);
        EXPECT_FALSE(r.Accepted);
      }
    }

    EXPECT_EQ(State().TrayFlag, 1);
    EXPECT_EQ(State().TargetIndex, today);
    EXPECT_EQ(State().ShownIndex, 1);
    EXPECT_EQ(State().SelectedDate.year, 2024);
    EXPECT_EQ(State().SelectedDate.month, 5);
    EXPECT_EQ(State().SelectedDate.day, 20);
    EXPECT_EQ(SelectedText(*form.ListBox1), "2024");
    EXPECT_EQ(SelectedText(*form.ListBox2), "5");
    const lunar::PhaseDays days = lunar::PrincipalPhaseDays(2024, 5);
    EXPECT_EQ(form.newmoon->Caption(), days.NewMoon);
    EXPECT_EQ(form.firstq->Caption(), days.FirstQuarter);
    EXPECT_EQ(form.fullmoon->Caption(), days.FullMoon);
    EXPECT_EQ(form.lastq->Caption(), days.LastQuarter);

    // No taskbar button: the owner window is a tool window, hidden by StartMinimized;
    // the main window is shown minimised, not by the event loop.
    EXPECT_TRUE(h.env.Window(owner)->ExStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ui::Application().ShowMainForm);
    EXPECT_FALSE(h.OwnerVisible());
    ASSERT_TRUE(h.env.Window(form.Handle()).has_value());
    EXPECT_TRUE(h.env.Window(form.Handle())->Shown);
    EXPECT_TRUE(h.env.Window(form.Handle())->Minimized);
    EXPECT_EQ(VisiblePicture(form), 0);
    EXPECT_TRUE(form.Timer1->Enabled());

    // The walk: one step per 100 ms from index 1; the window hides on arrival.
    for (int shown = 2; shown <= today; ++shown) {
      h.env.Advance(99);
      EXPECT_EQ(State().ShownIndex, shown - 1);
      h.env.Advance(1);
      EXPECT_EQ(State().ShownIndex, shown);
      EXPECT_EQ(VisiblePicture(form), artwork::NumberOfIndex(shown));
      EXPECT_EQ(h.FormVisible(form), shown < today) << shown;
    }
    EXPECT_FALSE(form.Timer1->Enabled());
    EXPECT_FALSE(h.FormVisible(form));
    EXPECT_FALSE(h.OwnerVisible());
    EXPECT_EQ(h.TrayRequests(tray).size(), codes.size());

    // Timer2 counts its hour from start-up, not to the clock's next full hour.
    h.env.ClearRecords();
    h.env.Advance((60 - 17) * 60000 - h.env.Ticks());  // 11:00:00 on the wall clock
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    h.env.Advance(kHour - 1 - h.env.Ticks());
    EXPECT_TRUE(h.TrayRequests(tray).empty());
    h.env.Advance(1);
    EXPECT_EQ(h.TrayRequests(tray).size(), 2u);
    EXPECT_EQ(h.env.ShowWindowCalls().size(), 0u);  // the walk has not arrived yet
    h.FinishAnimation(form);
    EXPECT_FALSE(h.FormVisible(form));
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(h.env.TrayIcons().empty());
  EXPECT_EQ(h.env.Live(), headless::LiveCounts{});
  EXPECT_TRUE(h.env.MessageBoxes().empty());
}

// The first run selects the calendar's year and month in the lists, searching the year
// list to its last item; a year outside the list leaves both lists without a selection.
struct FirstRunCase {
  int year;
  int month;
  const char* year_item;
  const char* month_item;
};

class FirstRunLists : public ::testing::TestWithParam<FirstRunCase> {
 protected:
  Harness h;
};

TEST_P(FirstRunLists, SelectsTheCalendarsYearAndMonth) {
  const FirstRunCase c = GetParam();
  h.Run({c.year, c.month, 15, 12, 0, 0, 0}, [&](window::TForm1& form) {
    EXPECT_EQ(SelectedText(*form.ListBox1), c.year_item);
    EXPECT_EQ(SelectedText(*form.ListBox2), c.month_item);
    EXPECT_EQ(form.Calendar->Year(), c.year);
    h.FinishAnimation(form);
    ExpectShows(form, {c.year, c.month, 15});
  });
  EXPECT_TRUE(h.env.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Years, FirstRunLists,
    ::testing::Values(FirstRunCase{1600, 1, "1600", "1"}, FirstRunCase{2024, 12, "2024", "12"},
                      FirstRunCase{2400, 2, "2400", "2"}, FirstRunCase{2401, 7, "2401", "7"},
                      FirstRunCase{3217, 3, "3217", "3"}, FirstRunCase{3600, 11, "3600", "11"},
                      FirstRunCase{3601, 5, "(none)", "(none)"},
                      FirstRunCase{1599, 6, "(none)", "(none)"}));

TEST_F(Startup, BuildsTheLayoutInOrderWithTheArtworkInPlace) {
  h.Run({2024, 5, 20, 10, 0, 0, 0}, [&](window::TForm1& form) {
    std::vector<std::string> expected = {
        "Image29", "Label1",  "Label2",  "Label3",   "Label4",  "Label5",  "Label6",   "Label7",
        "Label8",  "newmoon", "firstq",  "fullmoon", "lastq",   "Label9",  "firstimg", "newimg",
        "lastimg", "fullimg", "Label12", "Label14",  "Label10", "Button1", "Panel1"};
    std::vector<std::string> pictures;
    for (int n : {24, 25, 26, 27, 28}) {
      pictures.push_back("Image" + std::to_string(n));
    }
    for (int n = 1; n <= 23; ++n) {
      pictures.push_back("Image" + std::to_string(n));
    }
    expected.insert(expected.end(), pictures.begin(), pictures.end());
    for (const char* name :
         {"Calendar", "ListBox1", "ListBox2", "Button2", "Button3", "Timer1", "Traymoon"}) {
      expected.emplace_back(name);
    }
    for (int n : {25, 2,  1,  23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                  12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  28, 27, 26, 24}) {
      expected.push_back("TrayIcon" + std::to_string(n));
    }
    // NewDay is ours, not the layout's: it runs the refresh when the date changes.
    for (const char* name : {"PopupMenu1", "Open1", "N1", "Close1", "Timer2", "NewDay"}) {
      expected.emplace_back(name);
    }
    std::vector<std::string> names;
    for (const ui::TComponent* c : form.Components()) {
      names.push_back(c->Name);
    }
    EXPECT_EQ(names, expected);

    std::vector<std::string> in_panel;
    for (const ui::TControl* c : form.Panel1->Controls()) {
      in_panel.push_back(c->Name);
    }
    EXPECT_EQ(in_panel, pictures);
    EXPECT_EQ(form.Image28->Bounds(), (ui::TRect{5, 2, 300, 300}));
    EXPECT_EQ(form.Image1->Bounds(), (ui::TRect{5, 5, 300, 300}));

    // The window's own properties.
    EXPECT_EQ(form.Caption, kTitle);
    EXPECT_EQ(form.ClientWidth, 570);
    EXPECT_EQ(form.ClientHeight, 364);
    EXPECT_FALSE(form.Sizeable);
    EXPECT_FALSE(form.BorderIcons);
    EXPECT_EQ(form.WindowState, ui::TWindowState::Minimized);
    EXPECT_EQ(form.Icon.Image().Width, 32);
    EXPECT_EQ(form.Font(), ui::TFont{});

    EXPECT_EQ(form.ListBox1->Count(), 2001);
    EXPECT_EQ(form.ListBox1->Item(0), "1600");
    EXPECT_EQ(form.ListBox1->Item(2000), "3600");
    EXPECT_EQ(form.ListBox2->Count(), 12);
    EXPECT_EQ(form.ListBox2->Item(11), "12");
    EXPECT_FALSE(form.Button1->Visible());
    EXPECT_EQ(form.Timer1->Interval(), 100u);
    EXPECT_EQ(form.Timer2->Interval(), 3600000u);
    EXPECT_TRUE(form.Timer2->Enabled());
    ASSERT_EQ(form.PopupMenu1->Items().size(), 3u);
    EXPECT_TRUE(form.PopupMenu1->Items()[1]->IsSeparator());
    EXPECT_EQ(form.Traymoon->PopupMenu, form.PopupMenu1);

    // The pictures are views of the bytes built into the program: loaded once, never
    // copied or converted.
    for (int n = 1; n <= artwork::kArtworkCount; ++n) {
      EXPECT_EQ(form.MoonPicture(n)->Picture().File.data(),
                assets::Get("moon/Image" + std::to_string(n) + ".bmp").data());
      EXPECT_EQ(form.HolderOfIcon(n)->Icon().Image().Width, 16);
      EXPECT_FALSE(form.HolderOfIcon(n)->IconVisible());
    }
    for (int k = 1; k <= artwork::kIndexCount; ++k) {
      EXPECT_EQ(State().PictureSlots[k - 1], form.MoonPicture(artwork::NumberOfIndex(k)));
    }
    EXPECT_EQ(form.TrayIconTable(0), nullptr);
    EXPECT_EQ(form.TrayIconTable(32), nullptr);
  });
}

// Exit from the window, Exit from the tray menu, and the window manager's close button,
// which hides the window instead: only Exit ends the program.
TEST(StartupEnd, OnlyExitEndsTheProgramAndTheIconLeavesWithIt) {
  struct Case {
    const char* name;
    std::function<bool(Harness&, window::TForm1&)> act;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"tray menu Exit",
       [](Harness& h, window::TForm1& f) { return h.ChooseInTrayMenu(f, kExitItem); }, true},
      {"Exit button",
       [](Harness& h, window::TForm1& f) { return h.Open(f) && h.env.ClickButton(*f.Button3); },
       true},
      {"close request",
       [](Harness& h, window::TForm1& f) { return h.Open(f) && h.env.RequestClose(f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    bool after_close_visible = true;
    h.Run({2024, 5, 20, 10, 0, 0, 0}, [&](window::TForm1& form) {
      h.FinishAnimation(form);
      const HWND window = form.Handle();
      EXPECT_TRUE(c.act(h, form));
      EXPECT_EQ(h.env.QuitRequested(), c.ends);
      after_close_visible = h.env.IsVisible(window);
      if (!c.ends) {
        EXPECT_EQ(State().TrayFlag, 1);
        EXPECT_EQ(h.env.TrayIcons().size(), 1u);
      }
    });
    EXPECT_FALSE(after_close_visible);
    EXPECT_TRUE(h.env.TrayIcons().empty());
    EXPECT_EQ(h.env.Live(), headless::LiveCounts{});
  }
}

}  // namespace
}  // namespace window_test
