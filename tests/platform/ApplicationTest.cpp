// TApplication, TForm, TMessageWindow and TPopupMenu: the default error report, the
// event loop under a script, the owner window, menus, and leaving nothing behind.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Fixture.h"
#include "ImageFiles.h"

namespace {

using ApplicationTest = PlatformTest;

TEST_F(ApplicationTest, TheDefaultErrorReportIsABoxCaptionedWithTheTitle) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  // One error of the library's own, one standard exception and one thrown value that carries no
  // message, for which a fixed text is shown.
  const std::vector<Case> cases = {
      {std::make_exception_ptr(ui::EConvertError("Invalid argument to date encode")),
       "Invalid argument to date encode"},
      {std::make_exception_ptr(std::runtime_error("Out of paper")), "Out of paper"},
      {std::make_exception_ptr(42), "An unexpected error occurred"},
  };
  for (const Case& c : cases) {
    // Clears the box of the previous case, so that exactly one is expected each time.
    env.ClearRecords();
    ui::ReportException(c.error);
    ASSERT_EQ(env.MessageBoxes().size(), 1u);
    EXPECT_EQ(env.MessageBoxes()[0].Text, c.text);
    EXPECT_EQ(env.MessageBoxes()[0].Caption, "Platform test");
    EXPECT_EQ(env.MessageBoxes()[0].Flags, MB_OK | MB_ICONERROR);
  }
}

TEST_F(ApplicationTest, AnErrorEscapingAHandlerIsReportedAndTheLoopGoesOn) {
  auto& broken = ui::Make<ui::TButton>(form);
  broken.SetParent(&form);
  broken.OnClick = [](ui::TComponent*) { throw ui::Exception("Something broke"); };
  auto& exit = ui::Make<ui::TButton>(form);
  exit.SetParent(&form);
  exit.OnClick = [this](ui::TComponent*) { form.Close(); };
  // Neither interval nor enabling is set: the timer runs on its defaults, and three ticks are
  // expected for an advance of 3000.
  auto& timer = ui::Make<ui::TTimer>(form);
  int ticks = 0;
  timer.OnTimer = [&](ui::TComponent*) { ++ticks; };
  bool after_close = false;

  // Each entry is one step of the loop. The second step already finds the box from the first, so
  // an error is reported before the loop moves on. The second click on the same button shows that
  // a handler which threw is still called afterwards. The exit button then closes the form, and
  // the last step must not be reached.
  env.ScriptEventLoop({
      [&] { EXPECT_TRUE(env.ClickButton(broken)); },
      [&] {
        EXPECT_EQ(env.MessageBoxes().size(), 1u);
        env.Advance(3000);
        EXPECT_TRUE(env.ClickButton(broken));
      },
      [&] { EXPECT_TRUE(env.ClickButton(exit)); },
      [&] { after_close = true; },
  });
  app.Run();
  // The errors neither ended the loop nor made it start again.
  EXPECT_EQ(env.EventLoopRuns(), 1);
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(env.MessageBoxes().size(), 2u);
  EXPECT_EQ(env.MessageBoxes()[1].Text, "Something broke");
  EXPECT_EQ(env.MessageBoxes()[1].Caption, "Platform test");
  EXPECT_TRUE(env.QuitRequested());
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(after_close);  // the loop ended with the main form
  EXPECT_FALSE(env.IsVisible(form.Handle()));
}

TEST_F(ApplicationTest, RunShowsTheMainFormAsItsWindowStateSaysUnlessTold) {
  struct Case {
    bool show_main_form;
    ui::TWindowState state;
    std::vector<int> commands;
  };
  const std::vector<Case> cases = {
      {true, ui::TWindowState::Minimized, {SW_SHOWMINNOACTIVE}},
      {true, ui::TWindowState::Normal, {SW_SHOWNORMAL}},
      {false, ui::TWindowState::Minimized, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.size());
    env.ClearRecords();
    // A fresh form for each case. It has to be named as the main form explicitly, because the
    // first form made holds that role already.
    ui::TForm& main = app.CreateForm<ui::TForm>();
    app.SetMainForm(main);
    // Both settings must be in place before Run, which reads them when it decides whether and how
    // to show the form.
    main.WindowState = c.state;
    app.ShowMainForm = c.show_main_form;
    app.Run();
    std::vector<int> commands;
    for (const auto& call : env.ShowWindowCalls()) {
      // Run may show the main form only; a call for the fixture's own form would fail here.
      EXPECT_EQ(call.Window, main.Handle());
      commands.push_back(call.Command);
    }
    EXPECT_EQ(commands, c.commands);
    // In the last case the state says Minimized, but the window was never shown, so it is not
    // minimized.
    EXPECT_EQ(env.Window(main.Handle())->Minimized,
              c.show_main_form && c.state == ui::TWindowState::Minimized);
  }
}

TEST_F(ApplicationTest, ClosingAFormOtherThanTheMainFormLeavesTheLoopRunning) {
  ui::TForm& other = app.CreateForm<ui::TForm>();
  EXPECT_EQ(app.MainForm(), &form);  // the first form made
  other.Show();
  other.Close();
  // Closing a secondary form just hides it; the quit request comes from the main form alone.
  EXPECT_FALSE(env.QuitRequested());
  EXPECT_FALSE(env.IsVisible(other.Handle()));
  form.Close();
  EXPECT_TRUE(env.QuitRequested());
}

TEST_F(ApplicationTest, AFormRefusesACloseRequestWithoutAHandler) {
  ShowForm();
  // True although nothing handles the request: it was delivered, and the form simply stays open.
  ASSERT_TRUE(env.RequestClose(form));
  EXPECT_FALSE(form.Closed());
  int requests = 0;
  form.OnCloseRequest = [&](ui::TComponent*) { ++requests; };
  ASSERT_TRUE(env.RequestClose(form));
  EXPECT_EQ(requests, 1);
  // Having a handler does not close the form either. A handler that wants that must call Close
  // itself, as the exit button does in the loop test.
  EXPECT_FALSE(form.Closed());
}

TEST_F(ApplicationTest, OnlyOneApplicationObject) {
  EXPECT_EQ(&ui::Application(), &app);
  // The failed constructor must leave the registered application alone, which the check after it
  // confirms.
  EXPECT_THROW(ui::TApplication second, std::logic_error);
  EXPECT_EQ(&ui::Application(), &app);
}

TEST_F(ApplicationTest, TheOwnerWindowIsInvisibleAndKeepsItsExtendedStyle) {
  const HWND owner = app.Handle();
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(env.IsOwnerWindow(owner));
  EXPECT_FALSE(env.IsVisible(owner));
  EXPECT_EQ(GetWindowLongA(owner, GWL_EXSTYLE), 0);
  // Adds the bit to the style read back, the usual way to keep the other bits. The style was 0
  // before, so the result is exactly WS_EX_TOOLWINDOW.
  SetWindowLongA(owner, GWL_EXSTYLE, GetWindowLongA(owner, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindowLongA(owner, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
  EXPECT_EQ(env.Window(owner)->ExStyle, WS_EX_TOOLWINDOW);
}

TEST_F(ApplicationTest, AMessageWindowsHandlerGivesTheResultAndItsErrorsAreReported) {
  ui::TMessageWindow window([](ui::TMessage& m) {
    if (m.Msg == 0x400) {
      // Thrown before Result is assigned, so the sender gets 0 and the error appears in a message
      // box instead of leaving the window's handler.
      throw ui::Exception("Bad message");
    }
    m.Result = static_cast<LRESULT>(m.WParam + static_cast<WPARAM>(m.LParam));
  });
  EXPECT_EQ(env.SendToWindow(window.Handle(), 0x401, 2, 3), 5);
  EXPECT_EQ(env.SendToWindow(window.Handle(), 0x400), 0);
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].Text, "Bad message");
  // Registered message names ignore case: the same name in another case gives the same number.
  EXPECT_EQ(RegisterWindowMessageA("TaskbarCreated"), RegisterWindowMessageA("taskbarcreated"));
  EXPECT_NE(RegisterWindowMessageA("TaskbarCreated"), RegisterWindowMessageA("Other"));
}

TEST_F(ApplicationTest, APopupMenuRunsTheChosenItemOnly) {
  auto& menu = ui::Make<ui::TPopupMenu>(form);
  std::vector<std::string> log;
  for (const char* caption : {"Open", "-", "Exit"}) {
    auto& item = ui::Make<ui::TMenuItem>(form);
    item.Caption = caption;
    // The captured item is made with the form as its owner, so it outlives this loop body and can
    // still be used when the menu runs it.
    item.OnClick = [&log, &item](ui::TComponent* sender) {
      EXPECT_EQ(sender, &item);
      log.push_back(item.Caption);
    };
    menu.Add(item);
  }
  struct Case {
    int answer;
    std::vector<std::string> log;
  };
  // Answers are positions counted from 0 with the separator included: 0 is Open, 1 the separator,
  // 2 Exit. The separator, -1 for a dismissed menu and 3, past the end, run nothing.
  const std::vector<Case> cases = {{0, {"Open"}}, {2, {"Exit"}}, {1, {}}, {-1, {}}, {3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    log.clear();
    env.ChooseInNextPopup(c.answer);
    menu.Popup(10, 20);
    EXPECT_EQ(log, c.log);
  }
  menu.Popup(1, 2);  // unanswered: dismissed
  // An answer serves one popup only, so this one does not reuse the 3 from the last case.
  EXPECT_EQ(env.Popups().back().Chosen, -1);
  EXPECT_EQ(env.Popups().size(), cases.size() + 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(ApplicationTest, DestroyingTheFormsLeavesNothingBehind) {
  // Taken with the fixture's objects already alive, so the later checks look at differences and
  // not at absolute counts.
  const headless::LiveCounts before = env.Live();
  const testfiles::Bytes ico = testfiles::SolidIco(0x808080);
  {
    ui::TForm& main = app.CreateForm<ui::TForm>();
    main.LoadLayout([&] {
      auto& panel = ui::Make<ui::TPanel>(main);
      panel.SetParent(&main);
      ui::Make<ui::TImage>(main).SetParent(&panel);
      auto& calendar = ui::Make<ui::TCalendar>(main);
      calendar.SetParent(&main);
      ui::Make<ui::TListBox>(main).SetParent(&main);
      ui::Make<ui::TButton>(main).SetParent(&main);
      ui::Make<ui::TTimer>(main).SetInterval(100);
      ui::Make<ui::TTimer>(main).SetEnabled(false);
      ui::Make<ui::TPopupMenu>(main);
      main.Icon.LoadFromIco(ico);
    });
    main.Show();
    ui::TIcon copy;
    // The copy gets an icon of its own, which is why two more icons are counted below. It is
    // destroyed at the end of this block, before the final comparison.
    copy.Assign(main.Icon);
    EXPECT_NE(copy.Handle(), nullptr);
    EXPECT_NE(main.Icon.Handle(), nullptr);
    const headless::LiveCounts during = env.Live();
    // The image, the timers and the popup menu have no window of their own and add nothing to this
    // count.
    EXPECT_EQ(during.Windows, before.Windows + 5);  // form, panel, calendar, list, button
    EXPECT_EQ(during.Icons, before.Icons + 2);
    EXPECT_EQ(during.Timers, before.Timers + 2);
    // The disabled timer counts as an existing timer but not as a running one.
    EXPECT_EQ(during.RunningTimers, before.RunningTimers + 1);
  }
  app.DestroyForms();
  EXPECT_EQ(env.Live(), before);
}

}  // namespace
