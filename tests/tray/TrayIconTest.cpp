// TTrayIcon on the headless backend: what reaches the notification area, the events of
// the ten mouse codes, the menu, and hiding and restoring the application.
#include "TrayIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "components.h"
#include "headless.h"

namespace {

// Drives TTrayIcon by writing its properties and sending mouse codes to its window, then compares
// what the headless backend recorded: notification requests, ShowWindow calls, popups and message
// boxes. Event handlers write to a shared log, which gives the order of events within one message.
// Tests clear the records after the setup so that the counts belong to the step under test.
// ApplicationWindowsTest adds a shown form with controls, and RefusedAddTest starts from there
// with the icon removed and the windows hidden. Time passes only through Advance, which makes the
// retry times exact.
constexpr UINT kCallback = 0x800;

class TrayIconTest : public ::testing::Test {
 protected:
  // The members are all constructed when this body runs, so the file bytes declared further down
  // can already be loaded here.
  TrayIconTest() {
    app.Initialize();
    app.SetTitle("Moon test");
    red.LoadFromIco(red_file);
    blue.LoadFromIco(blue_file);
  }

  // Builds the form as a layout is loaded: `build` runs in the loading state.
  void Load(const std::function<void()>& build) { form.LoadLayout(build); }

  // A tray icon as the layout makes it, with the given settings; the records start
  // empty afterwards.
  TTrayIcon& LoadedIcon(const std::function<void(TTrayIcon&)>& settings) {
    // The build function sets this pointer, and it is dereferenced after the load, so LoadLayout
    // must have run the function by then. Clearing the records drops the request sent when loading
    // ends.
    TTrayIcon* icon = nullptr;
    Load([&] {
      icon = &ui::Make<TTrayIcon>(form);
      settings(*icon);
    });
    env.ClearRecords();
    return *icon;
  }

  // Each call loads one more icon on the same form, so a test that calls it in a loop has several
  // icons in the area.
  TTrayIcon& ShownIcon() {
    return LoadedIcon([&](TTrayIcon& t) {
      t.SetHint("Moon");
      t.SetShowHint(true);
      t.SetIcon(red);
    });
  }

  // Makes a new menu on each call. Its one item stands at position 0 and logs its caption when
  // chosen.
  ui::TPopupMenu& Menu() {
    auto& menu = ui::Make<ui::TPopupMenu>(form);
    auto& open = ui::Make<ui::TMenuItem>(form);
    open.Caption = "Open";
    open.OnClick = [this](ui::TComponent*) { log.push_back("Open"); };
    menu.Add(open);
    return menu;
  }

  // Records each event with its button and shift flags.
  void Listen(TTrayIcon& t) {
    // The letters come in a fixed order, so Shift, Ctrl and the left button together give "SCL"
    // however they were set.
    auto flags = [](ui::TShiftState s) {
      std::string f;
      for (auto [flag, name] : {std::pair{ui::TShiftState::Shift, 'S'},
                                {ui::TShiftState::Alt, 'A'},
                                {ui::TShiftState::Ctrl, 'C'},
                                {ui::TShiftState::Left, 'L'},
                                {ui::TShiftState::Right, 'R'},
                                {ui::TShiftState::Middle, 'M'}}) {
        if (s.Contains(flag)) {
          f += name;
        }
      }
      return f;
    };
    auto button = [](ui::TMouseButton b) {
      return b == ui::TMouseButton::Left    ? "left"
             : b == ui::TMouseButton::Right ? "right"
                                            : "middle";
    };
    t.OnClick = [this, &t](ui::TComponent* s) {
      log.push_back(s == &t ? "click" : "click from elsewhere");
    };
    t.OnDblClick = [this](ui::TComponent*) { log.push_back("dblclick"); };
    // The two helper lambdas are locals of Listen, so the handlers copy them. A capture by
    // reference would dangle once Listen returns.
    t.OnMouseDown = [=, this](ui::TComponent*, ui::TMouseButton b, ui::TShiftState s, int x,
                              int y) {
      log.push_back("down " + std::string(button(b)) + " " + flags(s) + " " + std::to_string(x) +
                    "," + std::to_string(y));
    };
    t.OnMouseUp = [=, this](ui::TComponent*, ui::TMouseButton b, ui::TShiftState s, int, int) {
      log.push_back("up " + std::string(button(b)) + " " + flags(s));
    };
    t.OnMouseMove = [=, this](ui::TComponent*, ui::TShiftState s, int x, int y) {
      log.push_back("move " + flags(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
  }

  std::vector<DWORD> Codes() const {
    std::vector<DWORD> codes;
    for (const auto& r : env.NotifyRequests()) {
      codes.push_back(r.Code);
    }
    return codes;
  }

  // Declared first and so destroyed last: the application, the form and the icons still have the
  // headless world while they are taken down.
  headless::Environment env;
  ui::TApplication app;
  ui::TForm& form = app.CreateForm<ui::TForm>();
  // The bytes are declared before the icons loaded from them, so they are destroyed after red and
  // blue.
  testfiles::Bytes red_file = testfiles::SolidIco(0xFF0000);
  testfiles::Bytes blue_file = testfiles::SolidIco(0x0000FF);
  ui::TIcon red;
  ui::TIcon blue;
  std::vector<std::string> log;
};

TEST_F(TrayIconTest, ConstructorPreparesTheRecordAndSendsNothing) {
  TTrayIcon tray(nullptr);
  const NOTIFYICONDATAA& data = tray.NotifyData();
  // Six fields of 4 bytes and the 64 bytes of the tip make 88.
  EXPECT_EQ(data.cbSize, 88u);
  EXPECT_EQ(data.uID, 1u);
  // Message (1), icon (2) and tip (4) together: the record marks all three as valid from the
  // start.
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.uCallbackMessage, kCallback);
  ASSERT_TRUE(env.Window(data.hWnd).has_value());
  EXPECT_EQ(env.Window(data.hWnd)->Kind, headless::WindowKind::Message);
  // True although no request was sent: the property says what is wanted, not whether the area has
  // the icon.
  EXPECT_TRUE(tray.IconVisible());
  EXPECT_TRUE(tray.FirstRestore());
  EXPECT_FALSE(tray.LeftClickPending());
  EXPECT_TRUE(tray.Icon().Empty());
  EXPECT_TRUE(env.NotifyRequests().empty());
}

TEST_F(TrayIconTest, WithoutALayoutNothingIsSentUntilIconVisibleIsWritten) {
  TTrayIcon tray(nullptr);
  tray.SetIcon(red);
  EXPECT_TRUE(tray.IconVisible());
  EXPECT_TRUE(env.TrayIcons().empty());
  // Hint and ShowHint send modify requests, which the area refuses for an absent icon.
  tray.SetHint("Moon");
  EXPECT_TRUE(env.TrayIcons().empty());
  // The property is already true, yet the write must send the add. A setter that returned early on
  // an equal value would leave the icon out for good.
  tray.SetIconVisible(true);
  ASSERT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_EQ(env.TrayIcons()[0].Window, tray.NotifyData().hWnd);
}

TEST_F(TrayIconTest, WhileLoadingSettersOnlyStoreAndLoadedAddsOnce) {
  TTrayIcon* tray = nullptr;
  Load([&] {
    tray = &ui::Make<TTrayIcon>(form);
    tray->SetHint("Moon");
    tray->SetShowHint(true);
    tray->SetIcon(red);
    // Writing true while loading must not cause an add of its own, or a second one would follow at
    // the end of the load.
    tray->SetIconVisible(true);
    EXPECT_TRUE(env.NotifyRequests().empty());
  });
  // The one request carries the settings made during the load together, so the icon never appears
  // half set up.
  ASSERT_EQ(env.NotifyRequests().size(), 1u);
  const headless::NotifyRequest& add = env.NotifyRequests()[0];
  EXPECT_EQ(add.Code, NIM_ADD);
  EXPECT_TRUE(add.Accepted);
  EXPECT_EQ(add.Size, 88u);
  EXPECT_EQ(add.Window, tray->NotifyData().hWnd);
  EXPECT_EQ(add.Id, 1u);
  EXPECT_EQ(add.Flags, 7u);
  EXPECT_EQ(add.CallbackMessage, kCallback);
  EXPECT_EQ(add.Icon, tray->Icon().Handle());
  EXPECT_NE(add.Icon, nullptr);
  EXPECT_EQ(add.Tip, "Moon");
  EXPECT_FALSE(tray->Loading());
}

TEST_F(TrayIconTest, AHolderLoadedInvisibleMakesOneRefusedDeleteAndNeverAppears) {
  TTrayIcon* holder = nullptr;
  Load([&] {
    holder = &ui::Make<TTrayIcon>(form);
    holder->SetShowHint(false);
    holder->SetIcon(blue);
    holder->SetIconVisible(false);
  });
  ASSERT_EQ(env.NotifyRequests().size(), 1u);
  // The end of a load sends a request for either value of IconVisible. For false it is a delete,
  // refused because there is no such icon, and the refusal has no further effect.
  EXPECT_EQ(env.NotifyRequests()[0].Code, NIM_DELETE);
  EXPECT_FALSE(env.NotifyRequests()[0].Accepted);
  EXPECT_FALSE(holder->IconVisible());
  EXPECT_TRUE(env.TrayIcons().empty());
}

TEST_F(TrayIconTest, StartMinimizedClearsShowMainFormAndHidesTheOwnerWindowAfterTheAdd) {
  Load([&] {
    auto& t = ui::Make<TTrayIcon>(form);
    t.SetIcon(red);
    // A plain field, so writing it does nothing by itself. It takes effect when loading ends.
    t.StartMinimized = true;
  });
  EXPECT_FALSE(app.ShowMainForm);
  EXPECT_EQ(Codes(), std::vector<DWORD>{NIM_ADD});
  // Only the owner window is hidden. The form has not been shown in this test, and the cleared
  // ShowMainForm keeps it that way.
  ASSERT_EQ(env.ShowWindowCalls().size(), 1u);
  EXPECT_EQ(env.ShowWindowCalls()[0], (headless::ShowWindowCall{app.Handle(), SW_HIDE}));
}

TEST_F(TrayIconTest, TheTipIsTheFirst63CharactersOfAShownHint) {
  struct Case {
    std::string hint;
    bool show;
    std::string tip;
  };
  // The tip field has 64 bytes, and the last is kept for the terminating zero, so 63 characters
  // are the longest tip that fits whole.
  const std::string c63(63, 'a');
  const std::vector<Case> cases = {
      {"Moon", true, "Moon"}, {c63, true, c63},
      {c63 + "b", true, c63}, {std::string(200, 'x'), true, std::string(63, 'x')},
      {"Moon", false, ""},    {"", true, ""},
  };
  TTrayIcon tray(nullptr);
  tray.SetIconVisible(true);
  // One icon serves the whole table, in this order on purpose: the empty tip comes right after one
  // of 63 characters, so left-over bytes would be found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint.substr(0, 8) + (c.show ? " shown" : " hidden"));
    tray.SetShowHint(c.show);
    // SetShowHint sends a modify request too. It is dropped here so that the single request
    // counted below is the one from SetHint.
    env.ClearRecords();
    tray.SetHint(c.hint);
    ASSERT_EQ(env.NotifyRequests().size(), 1u);
    EXPECT_EQ(env.NotifyRequests()[0].Code, NIM_MODIFY);
    EXPECT_EQ(env.NotifyRequests()[0].Tip, c.tip);
    EXPECT_EQ(env.TrayIcon(tray.NotifyData().hWnd)->Tip, c.tip);
    // Every byte after the tip is zero: no stale text of an earlier, longer hint.
    const char* tip = tray.NotifyData().szTip;
    // Starts at the terminator. For a tip of 63 characters only byte 63 is left to check, for an
    // empty one all 64.
    for (std::size_t i = c.tip.size(); i < 64; ++i) {
      ASSERT_EQ(tip[i], '\0') << "byte " << i;
    }
  }
}

TEST_F(TrayIconTest, WritingIconAloneLeavesTheOldPictureUntilARefresh) {
  const std::vector<std::pair<std::string, std::function<void(TTrayIcon&)>>> refreshes = {
      {"IconVisible false then true",
       [](TTrayIcon& t) {
         t.SetIconVisible(false);
         t.SetIconVisible(true);
       }},
      {"Hint", [](TTrayIcon& t) { t.SetHint("Moon phase"); }},
      {"ShowHint", [](TTrayIcon& t) { t.SetShowHint(true); }},
  };
  for (const auto& [name, refresh] : refreshes) {
    SCOPED_TRACE(name);
    // A new icon for each way of refreshing, so that none profits from the one before it.
    TTrayIcon tray(nullptr);
    tray.SetIcon(red);
    tray.SetIconVisible(true);
    const HWND window = tray.NotifyData().hWnd;
    ASSERT_EQ(env.TrayIcon(window)->Picture.Argb, red.Image().Argb);

    env.ClearRecords();
    tray.SetIcon(blue);
    // SetIcon only stores the picture. The area goes on showing the red one until some other
    // setter sends the record.
    EXPECT_TRUE(env.NotifyRequests().empty());
    EXPECT_EQ(env.TrayIcon(window)->Picture.Argb, red.Image().Argb);

    refresh(tray);
    EXPECT_EQ(env.TrayIcon(window)->Picture.Argb, blue.Image().Argb);
    EXPECT_EQ(env.TrayIcon(window)->Icon, tray.Icon().Handle());
  }
}

TEST_F(TrayIconTest, ASecondAddWhileVisibleIsRefusedAndChangesNothing) {
  TTrayIcon& tray = ShownIcon();
  const auto before = env.TrayIcons();
  tray.SetIcon(blue);
  // The icon is already in the area, so this add is refused. The blue picture stored just before
  // does not reach the area this way.
  tray.SetIconVisible(true);
  ASSERT_EQ(env.NotifyRequests().size(), 1u);
  EXPECT_EQ(env.NotifyRequests()[0].Code, NIM_ADD);
  EXPECT_FALSE(env.NotifyRequests()[0].Accepted);
  ASSERT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_EQ(env.TrayIcons()[0].Picture.Argb, before[0].Picture.Argb);
  EXPECT_TRUE(tray.IconVisible());
  // An add refused because the icon is already there must not start the retries, which are for an
  // icon that is missing.
  EXPECT_FALSE(tray.Retrying());
}

TEST_F(TrayIconTest, ARefusedAddLeavesIconVisibleTrue) {
  // Set before the load, because the add is sent when loading ends.
  env.SetNotificationAreaAvailable(false);
  TTrayIcon& tray = ShownIcon();
  EXPECT_TRUE(tray.IconVisible());
  EXPECT_TRUE(env.TrayIcons().empty());
}

TEST_F(TrayIconTest, EachInstanceHasItsOwnWindowAndId1) {
  TTrayIcon a(nullptr);
  TTrayIcon b(nullptr);
  a.SetIconVisible(true);
  b.SetIconVisible(true);
  // The window and the id together name an icon. With the id always 1, two icons live side by side
  // only because their windows differ.
  ASSERT_EQ(env.TrayIcons().size(), 2u);
  EXPECT_NE(a.NotifyData().hWnd, b.NotifyData().hWnd);
  EXPECT_EQ(env.TrayIcons()[0].Id, 1u);
  EXPECT_EQ(env.TrayIcons()[1].Id, 1u);
}

TEST_F(TrayIconTest, TheLeftDoubleClickSequenceGivesOneClick) {
  for (bool left_popup : {false, true}) {
    SCOPED_TRACE(left_popup ? "LeftPopup" : "no LeftPopup");
    log.clear();
    TTrayIcon& tray = ShownIcon();
    tray.PopupMenu = &Menu();
    tray.LeftPopup = left_popup;
    Listen(tray);
    env.MoveCursor(40, 50);
    if (left_popup) {
      // Returning -1 closes the menu without a choice, so "Open" does not appear in the log.
      env.WhileNextPopupOpen([this](const headless::PopupRecord&) {
        log.push_back("menu");
        return -1;
      });
    }
    const HWND window = tray.NotifyData().hWnd;
    // Windows sends the double-click code in place of the second press, so there is one press but
    // two releases.
    for (UINT code : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
      ASSERT_TRUE(env.SendTrayMouse(window, code));
    }
    std::vector<std::string> expected = {"down left L 40,50"};
    if (left_popup) {
      expected.push_back("menu");
    }
    // The first release uses up the waiting press and gives the click before its own event. The
    // double click sets no new wait, so the second release gives only "up". The menu, if there is
    // one, opens inside the press and therefore stands before the click.
    expected.insert(expected.end(), {"click", "up left L", "dblclick", "up left L"});
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(tray.LeftClickPending());
    EXPECT_EQ(env.Popups().size(), left_popup ? 1u : 0u);
    // Without this the second round would also count what the first one recorded.
    env.ClearRecords();
  }
}

TEST_F(TrayIconTest, ARightPressOpensTheMenuAtTheCursorAMiddlePressNever) {
  struct Case {
    UINT code;
    bool left_popup;
    bool menu;
  };
  // The right press opens the menu whatever LeftPopup says, the left press only with it. Releases,
  // moves, double clicks and the middle button do not open it.
  const std::vector<Case> cases = {
      {WM_RBUTTONDOWN, false, true},  {WM_RBUTTONDOWN, true, true},
      {WM_LBUTTONDOWN, false, false}, {WM_LBUTTONDOWN, true, true},
      {WM_MBUTTONDOWN, false, false}, {WM_MBUTTONDOWN, true, false},
      {WM_MBUTTONUP, true, false},    {WM_RBUTTONUP, true, false},
      {WM_MOUSEMOVE, true, false},    {WM_RBUTTONDBLCLK, true, false},
  };
  TTrayIcon& tray = ShownIcon();
  ui::TPopupMenu& menu = Menu();
  tray.PopupMenu = &menu;
  Listen(tray);
  env.MoveCursor(700, 590);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << (c.left_popup ? " LeftPopup" : ""));
    tray.LeftPopup = c.left_popup;
    // Reset for each case, so the check below cannot be met by a value left over from an earlier
    // one.
    menu.PopupComponent = nullptr;
    env.ClearRecords();
    log.clear();
    ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, c.code));
    ASSERT_EQ(env.Popups().size(), c.menu ? 1u : 0u);
    if (c.menu) {
      EXPECT_EQ(env.Popups()[0].Menu, &menu);
      EXPECT_EQ(env.Popups()[0].X, 700);
      EXPECT_EQ(env.Popups()[0].Y, 590);
      EXPECT_EQ(menu.PopupComponent, &tray);
    }
    // The table has left presses but no left release, and it is the release that makes the click.
    EXPECT_EQ(std::count(log.begin(), log.end(), "click"), 0);
  }
  // A middle press and release never make a click.
  log.clear();
  // The left presses of the table are still without a release at this point, and the middle
  // button's release must not complete them.
  ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, WM_MBUTTONDOWN));
  ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, WM_MBUTTONUP));
  EXPECT_EQ(log, (std::vector<std::string>{"down middle M 700,590", "up middle M"}));
}

TEST_F(TrayIconTest, NoMenuOpensWithoutAMenuWithAutoPopupOffOrWithoutACursor) {
  TTrayIcon& tray = ShownIcon();
  const HWND window = tray.NotifyData().hWnd;
  // The three obstacles are taken away one at a time: first no menu, then a menu with AutoPopup
  // off, then a cursor that cannot be read and so gives no place to open at.
  ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONDOWN));  // no menu

  ui::TPopupMenu& menu = Menu();
  tray.PopupMenu = &menu;
  menu.AutoPopup = false;
  ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONDOWN));

  menu.AutoPopup = true;
  env.SetCursorReadable(false);
  ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONDOWN));
  EXPECT_TRUE(env.Popups().empty());
  // The menu is told its component only when it really opens, so the failed attempts leave it
  // untouched.
  EXPECT_EQ(menu.PopupComponent, nullptr);

  env.SetCursorReadable(true);
  // With the obstacles gone the same press works, which shows that they were what kept the menu
  // closed.
  ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONDOWN));
  EXPECT_EQ(env.Popups().size(), 1u);
}

TEST_F(TrayIconTest, TheShiftStateOfEachCode) {
  struct Case {
    UINT code;
    std::string event;
  };
  // Shift and Ctrl are down, Alt is up. The releases come before any press, so none of
  // them reports a click.
  const std::vector<Case> cases = {
      {WM_MOUSEMOVE, "move SC 3,4"},          {WM_LBUTTONUP, "up left SCL"},
      {WM_RBUTTONUP, "up right SCR"},         {WM_MBUTTONUP, "up middle SCM"},
      {WM_LBUTTONDBLCLK, "dblclick"},         {WM_RBUTTONDBLCLK, "dblclick"},
      {WM_MBUTTONDBLCLK, "dblclick"},         {WM_LBUTTONDOWN, "down left SCL 3,4"},
      {WM_RBUTTONDOWN, "down right SCR 3,4"}, {WM_MBUTTONDOWN, "down middle SCM 3,4"},
  };
  TTrayIcon& tray = ShownIcon();
  Listen(tray);
  env.SetKeyDown(VK_SHIFT, true);
  env.SetKeyDown(VK_CONTROL, true);
  env.MoveCursor(3, 4);
  // The letters S and C come from the keys held down, the last one from the message code. A
  // release still names its own button although that is no longer down.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    log.clear();
    ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, c.code));
    EXPECT_EQ(log, std::vector<std::string>{c.event});
  }
  env.SetKeyDown(VK_SHIFT, false);
  env.SetKeyDown(VK_CONTROL, false);
  // VK_MENU is the Alt key. Asked directly, the state holds keys only and no button.
  env.SetKeyDown(VK_MENU, true);
  EXPECT_EQ(tray.KeyboardShiftState(), ui::TShiftState(ui::TShiftState::Alt));
}

TEST_F(TrayIconTest, UnknownCodesChangeNothing) {
  TTrayIcon& tray = ShownIcon();
  Listen(tray);
  // A press is left waiting on purpose, so that a code wrongly taken for a release would show as a
  // click or a lost wait.
  ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, WM_LBUTTONDOWN));
  log.clear();
  env.ClearRecords();
  // The mouse codes in use run from 0x200 (WM_MOUSEMOVE) to 0x209 (WM_MBUTTONDBLCLK), so 0x1FF and
  // 0x20A are the neighbours on either side.
  for (UINT code : {0u, 0x1FFu, 0x20Au, 0x400u, 0x404u}) {
    ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, code));
  }
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(env.NotifyRequests().empty());
  EXPECT_TRUE(env.DefaultProcessed().empty());
  EXPECT_TRUE(tray.LeftClickPending());  // the press still waits for its release
}

TEST_F(TrayIconTest, OtherMessagesOfTheHiddenWindow) {
  TTrayIcon& tray = ShownIcon();
  const HWND window = tray.NotifyData().hWnd;
  // The answer 1 agrees to the end of the session. A hidden window answering 0 would hold up the
  // shutdown.
  EXPECT_EQ(env.SendToWindow(window, WM_QUERYENDSESSION), 1);
  EXPECT_TRUE(env.DefaultProcessed().empty());

  constexpr UINT kTimeChange = 0x1E;
  // A message the icon has no use for goes on to the default processing with both parameters
  // unchanged.
  EXPECT_EQ(env.SendToWindow(window, kTimeChange, 5, 6), 0);
  ASSERT_EQ(env.DefaultProcessed().size(), 1u);
  EXPECT_EQ(env.DefaultProcessed()[0].Window, window);
  EXPECT_EQ(env.DefaultProcessed()[0].Msg, kTimeChange);
  EXPECT_EQ(env.DefaultProcessed()[0].WParam, 5u);
  EXPECT_EQ(env.DefaultProcessed()[0].LParam, 6);
}

TEST_F(TrayIconTest, TheMenusChoiceRunsItsItemThroughTheMenusDispatch) {
  TTrayIcon& tray = ShownIcon();
  ui::TPopupMenu& menu = Menu();
  auto& separator = ui::Make<ui::TMenuItem>(form);
  separator.Caption = "-";
  // This handler must not run: choosing position 1 below has to leave no trace in the log.
  separator.OnClick = [this](ui::TComponent*) { log.push_back("separator"); };
  menu.Add(separator);
  auto& exit = ui::Make<ui::TMenuItem>(form);
  exit.Caption = "Exit";
  exit.OnClick = [](ui::TComponent*) { throw ui::Exception("Exit failed"); };
  menu.Add(exit);
  tray.PopupMenu = &menu;
  Listen(tray);

  // One choice is queued for each of the three right presses: Open, the separator, then the item
  // that throws.
  env.ChooseInNextPopup(0);
  env.ChooseInNextPopup(1);
  env.ChooseInNextPopup(2);
  const HWND window = tray.NotifyData().hWnd;
  for (int i = 0; i < 3; ++i) {
    // The choice runs inside this call, so "Open" is logged between the press and the release. The
    // exception of the third round must not come out of it either.
    ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONDOWN));
    ASSERT_TRUE(env.SendTrayMouse(window, WM_RBUTTONUP));
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"down right R 0,0", "Open", "up right R", "down right R 0,0",
                                      "up right R", "down right R 0,0", "up right R"}));
  // The failing item went to the default error report; the release after it still came.
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].Text, "Exit failed");
  EXPECT_EQ(env.MessageBoxes()[0].Caption, "Moon test");
}

TEST_F(TrayIconTest, TimersTickWhileTheMenuIsOpen) {
  TTrayIcon& tray = ShownIcon();
  tray.PopupMenu = &Menu();
  auto& timer = ui::Make<ui::TTimer>(form);
  timer.SetInterval(100);
  int ticks = 0;
  timer.OnTimer = [&](ui::TComponent*) { ++ticks; };
  // The clock moves while the press is still being handled. In 350 ms a period of 100 ends three
  // times, so the open menu must not hold back the timers.
  env.WhileNextPopupOpen([&](const headless::PopupRecord&) {
    // The native menu exists only while it is open: one here, none after the press has returned.
    EXPECT_EQ(env.Live().Menus, 1);
    env.Advance(350);
    return -1;
  });
  ASSERT_TRUE(env.SendTrayMouse(tray.NotifyData().hWnd, WM_RBUTTONDOWN));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(env.Live().Menus, 0);
}

// Gives the form one control of each kind that ShowApplication has to tell apart: visible controls
// with a window (panel, list), a windowed one that is hidden (button), and controls without a
// window of their own (image, label).
class ApplicationWindowsTest : public TrayIconTest {
 protected:
  ApplicationWindowsTest() {
    Load([&] {
      panel = &ui::Make<ui::TPanel>(form);
      panel->SetParent(&form);
      auto& picture = ui::Make<ui::TImage>(form);
      picture.SetParent(panel);
      hidden_button = &ui::Make<ui::TButton>(form);
      hidden_button->SetParent(&form);
      hidden_button->SetVisible(false);
      list = &ui::Make<ui::TListBox>(form);
      list->SetParent(&form);
      auto& label = ui::Make<ui::TLabel>(form);
      label.SetParent(&form);
      tray = &ui::Make<TTrayIcon>(form);
      tray->SetIcon(red);
    });
    // The form starts out minimised, so a test can tell a restored window from one that was never
    // down.
    form.WindowState = ui::TWindowState::Minimized;
    form.Show();
    env.ClearRecords();
  }

  ui::TPanel* panel = nullptr;
  ui::TButton* hidden_button = nullptr;
  ui::TListBox* list = nullptr;
  TTrayIcon* tray = nullptr;
};

TEST_F(ApplicationWindowsTest, OnlyTheFirstShowApplicationShowsTheOwnedWindowedControls) {
  app.ShowMainForm = false;
  tray->ShowApplication();
  EXPECT_TRUE(app.ShowMainForm);
  const HWND owner = app.Handle();
  const HWND main = form.Handle();
  // The owner comes first, then the form, then the form's visible windowed controls in the order
  // they were made. The hidden button, the image and the label get no call.
  EXPECT_EQ(env.ShowWindowCalls(),
            (std::vector<headless::ShowWindowCall>{{owner, SW_RESTORE},
                                                   {main, SW_RESTORE},
                                                   {panel->Handle(), SW_SHOWDEFAULT},
                                                   {list->Handle(), SW_SHOWDEFAULT}}));
  EXPECT_FALSE(tray->FirstRestore());
  EXPECT_TRUE(env.IsVisible(list->Handle()));
  EXPECT_FALSE(env.Window(main)->Minimized);

  env.ClearRecords();
  // The first call cleared FirstRestore, so from now on only the two windows are restored and the
  // controls are left alone.
  tray->ShowApplication();
  EXPECT_EQ(env.ShowWindowCalls(),
            (std::vector<headless::ShowWindowCall>{{owner, SW_RESTORE}, {main, SW_RESTORE}}));
  EXPECT_TRUE(env.NotifyRequests().empty());
}

TEST_F(ApplicationWindowsTest, HideApplicationHidesBothWindowsAndLeavesTheIcon) {
  tray->ShowApplication();
  env.ClearRecords();
  tray->HideApplication();
  EXPECT_FALSE(app.ShowMainForm);
  EXPECT_EQ(env.ShowWindowCalls(), (std::vector<headless::ShowWindowCall>{
                                       {app.Handle(), SW_HIDE}, {form.Handle(), SW_HIDE}}));
  EXPECT_FALSE(env.IsVisible(form.Handle()));
  // No call was made for the list. It is out of sight because the form it lies on is.
  EXPECT_FALSE(env.IsVisible(list->Handle()));
  EXPECT_TRUE(env.NotifyRequests().empty());
  EXPECT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_FALSE(env.SelectListItem(*list, 0));  // out of the user's reach
}

TEST_F(ApplicationWindowsTest, ShowApplicationNeitherWritesVisibleNorTheWindowState) {
  tray->ShowApplication();
  // The restored window no longer matches this property, and that is intended: ShowApplication
  // works on the native windows and leaves the form's own fields alone.
  EXPECT_EQ(form.WindowState, ui::TWindowState::Minimized);
  EXPECT_TRUE(form.Visible());
  EXPECT_FALSE(hidden_button->Visible());
}

TEST_F(TrayIconTest, ARestartedNotificationAreaGetsTheVisibleIconsBack) {
  TTrayIcon* moon = nullptr;
  TTrayIcon* holder = nullptr;
  TTrayIcon* hidden = nullptr;
  Load([&] {
    moon = &ui::Make<TTrayIcon>(form);
    moon->SetHint("Moon");
    moon->SetShowHint(true);
    moon->SetIcon(red);
    holder = &ui::Make<TTrayIcon>(form);
    holder->SetIcon(blue);
    holder->SetIconVisible(false);
    hidden = &ui::Make<TTrayIcon>(form);
    hidden->SetIcon(blue);
  });
  // Hidden after the load, unlike holder, which was loaded invisible. Neither of the two may come
  // back with the restart.
  hidden->SetIconVisible(false);
  moon->SetIcon(blue);  // the restart shows the picture of now
  env.ClearRecords();

  env.RestartNotificationArea();
  ASSERT_EQ(env.TrayIcons().size(), 1u);
  const headless::TrayIconState icon = env.TrayIcons()[0];
  EXPECT_EQ(icon.Window, moon->NotifyData().hWnd);
  EXPECT_EQ(icon.Tip, "Moon");
  EXPECT_EQ(icon.Picture.Argb, blue.Image().Argb);
  // A new area knows none of the old icons, so the request must be an add. A modify would be
  // refused.
  EXPECT_EQ(Codes(), std::vector<DWORD>{NIM_ADD});
  EXPECT_TRUE(env.DefaultProcessed().empty());
  // The icon answers the mouse again.
  EXPECT_TRUE(env.SendTrayMouse(moon->NotifyData().hWnd, WM_MOUSEMOVE));
}

TEST_F(TrayIconTest, DestructionTakesTheIconAwayAndLeavesNothingBehind) {
  const headless::LiveCounts before = env.Live();
  HWND window = nullptr;
  {
    TTrayIcon tray(nullptr);
    tray.SetIcon(red);
    tray.SetIconVisible(true);
    window = tray.NotifyData().hWnd;
    // Drops the add, so that the one request left is the one the destructor sends.
    env.ClearRecords();
  }
  ASSERT_EQ(env.NotifyRequests().size(), 1u);
  EXPECT_EQ(env.NotifyRequests()[0].Code, NIM_DELETE);
  EXPECT_TRUE(env.NotifyRequests()[0].Accepted);
  EXPECT_EQ(env.NotifyRequests()[0].Window, window);
  EXPECT_TRUE(env.TrayIcons().empty());
  EXPECT_FALSE(env.Window(window).has_value());
  // Comparing the whole set of counts also catches a window, timer or icon handle that was left
  // alive.
  EXPECT_EQ(env.Live(), before);
}

// A notification area that is not ready refuses the adds: they are tried again, and a
// program that still has no icon after a minute is brought within reach.
class RefusedAddTest : public ApplicationWindowsTest {
 protected:
  // Sets the scene for the retries: the icon from the load is deleted and both windows are hidden.
  // The tool window style is set by hand, because it keeps a window off the taskbar and the tests
  // watch it being removed and put back.
  RefusedAddTest() {
    SetWindowLongA(app.Handle(), GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    tray->SetIconVisible(false);
    tray->HideApplication();
    env.ClearRecords();
  }

  // Advances in 100 ms steps and gives the tick times, in ms from now, of the adds made.
  std::vector<std::int64_t> AddTimes(std::int64_t milliseconds) {
    // A time is noted at the end of the 100 ms step in which the add was made, so the times are
    // exact for retries on multiples of 100.
    std::vector<std::int64_t> times;
    const std::int64_t start = env.Ticks();
    for (std::int64_t at = 0; at < milliseconds; at += 100) {
      const std::size_t before = env.NotifyRequests().size();
      env.Advance(100);
      for (std::size_t i = before; i < env.NotifyRequests().size(); ++i) {
        // While the icon is missing, a request other than an add fails the test here.
        EXPECT_EQ(env.NotifyRequests()[i].Code, NIM_ADD);
        times.push_back(env.Ticks() - start);
      }
    }
    return times;
  }

  // Reads the style from the window itself, not from a field of the tray icon.
  bool ToolWindow() const {
    return (GetWindowLongA(app.Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  }
};

struct RefusalCase {
  const char* name;
  int refused;                        // adds refused, the first one made by SetIconVisible
  std::vector<std::int64_t> retries;  // when the retries come, ms after the first add
  // GoogleTest finds this function by the argument's type and prints the case by name instead of
  // as raw bytes.
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedAdds : public RefusedAddTest, public ::testing::WithParamInterface<RefusalCase> {};

// The waits double from one second, 1, 2, 4, 8 and 16, and then stay at 30. Added up they give
// 1000, 3000, 7000, 15000, 31000, 61000, 91000 and 121000.
TEST_P(RefusedAdds, AreTriedAgainOnABackOffUntilOneIsAccepted) {
  const RefusalCase& c = GetParam();
  // Comes before the first add, which uses up one of the refusals. With three refused, the retries
  // at 1000 and 3000 fail and the one at 7000 succeeds, so there are as many retries as refusals.
  env.RefuseNextAdds(c.refused);
  tray->SetIconVisible(true);
  EXPECT_EQ(env.TrayIcons().empty(), c.refused > 0);
  EXPECT_EQ(tray->Retrying(), c.refused > 0);
  // Runs well past the longest case, which ends at 121000, so a retry made after the accepted one
  // would appear in the list.
  EXPECT_EQ(AddTimes(200000), c.retries);
  ASSERT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_EQ(env.TrayIcons()[0].Picture.Argb, red.Image().Argb);
  EXPECT_TRUE(env.NotifyRequests().back().Accepted);
  EXPECT_FALSE(tray->Retrying());
  EXPECT_EQ(env.Live().RunningTimers, 0);
  // Brought within reach or not (seven refusals or more wait past a minute), the window
  // that was hidden is hidden once the icon is in.
  EXPECT_FALSE(env.IsVisible(form.Handle()));
  EXPECT_FALSE(tray->WithinReach());
  EXPECT_TRUE(ToolWindow());
}

// With six refusals the retry at 61000 is accepted, the very moment at which a further refusal
// would bring the windows within reach. The case of eight goes beyond it and has to take that step
// back.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAdds,
    ::testing::Values(RefusalCase{"none", 0, {}}, RefusalCase{"one", 1, {1000}},
                      RefusalCase{"three", 3, {1000, 3000, 7000}},
                      RefusalCase{"six", 6, {1000, 3000, 7000, 15000, 31000, 61000}},
                      RefusalCase{
                          "eight", 8, {1000, 3000, 7000, 15000, 31000, 61000, 91000, 121000}}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

TEST_F(RefusedAddTest, ADeleteStopsTheRetries) {
  env.SetNotificationAreaAvailable(false);
  tray->SetIconVisible(true);
  // The next retry would come at 7000, so the delete below falls into a wait that is still
  // running.
  EXPECT_EQ(AddTimes(4000), (std::vector<std::int64_t>{1000, 3000}));
  tray->SetIconVisible(false);
  EXPECT_FALSE(tray->Retrying());
  EXPECT_EQ(env.Live().RunningTimers, 0);
  env.ClearRecords();
  // An hour covers both the waiting retry and the minute after which the windows would be brought
  // up. Neither may happen any more.
  env.Advance(3600000);
  EXPECT_TRUE(env.NotifyRequests().empty());
  EXPECT_FALSE(tray->WithinReach());
  EXPECT_FALSE(env.IsVisible(form.Handle()));
}

TEST_F(RefusedAddTest, ANewNotificationAreaGetsTheIconAtOnce) {
  env.SetNotificationAreaAvailable(false);
  tray->SetIconVisible(true);
  // The retries at 1000 and 3000 have failed and the next is due at 7000. The restart must not
  // wait for it.
  env.Advance(5000);
  env.SetNotificationAreaAvailable(true);
  env.ClearRecords();
  env.RestartNotificationArea();
  EXPECT_EQ(Codes(), std::vector<DWORD>{NIM_ADD});
  EXPECT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_FALSE(tray->Retrying());
  // The retry that was waiting has to be dropped, or a second add would be sent for an icon that
  // is already there.
  env.Advance(3600000);
  EXPECT_EQ(env.NotifyRequests().size(), 1u);
}

TEST_F(RefusedAddTest, NeverAcceptedTheApplicationIsBroughtWithinReachAfterAMinute) {
  env.SetNotificationAreaAvailable(false);
  tray->SetIconVisible(true);
  // The sixth retry comes at 61000. One millisecond earlier the windows are still hidden and the
  // style is unchanged.
  env.Advance(60999);
  EXPECT_FALSE(env.IsVisible(form.Handle()));
  EXPECT_TRUE(ToolWindow());
  env.ClearRecords();
  env.Advance(1);
  EXPECT_TRUE(tray->WithinReach());
  EXPECT_FALSE(ToolWindow());
  // Both windows appear minimised and without taking the focus, so the user gets a taskbar entry
  // and is not interrupted.
  EXPECT_EQ(env.ShowWindowCalls(),
            (std::vector<headless::ShowWindowCall>{{app.Handle(), SW_SHOWMINNOACTIVE},
                                                   {form.Handle(), SW_SHOWMINNOACTIVE}}));
  EXPECT_TRUE(env.IsVisible(form.Handle()));
  EXPECT_TRUE(env.Window(form.Handle())->Minimized);
  // Being within reach does not end the attempts: the icon is still wanted.
  EXPECT_TRUE(tray->Retrying());

  // Hide now minimises: nothing else would lead back to the window.
  tray->ShowApplication();
  tray->HideApplication();
  EXPECT_TRUE(env.IsVisible(form.Handle()));
  EXPECT_TRUE(env.Window(form.Handle())->Minimized);

  // The notification area comes; the next retry puts the icon in, the entry goes.
  env.SetNotificationAreaAvailable(true);
  env.ClearRecords();
  // The wait has reached its upper limit of 30 seconds, so the next retry falls exactly at the end
  // of this advance.
  env.Advance(30000);
  EXPECT_EQ(Codes(), std::vector<DWORD>{NIM_ADD});
  EXPECT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_FALSE(tray->WithinReach());
  EXPECT_TRUE(ToolWindow());
  EXPECT_FALSE(tray->Retrying());
  // With the icon back there is a way to the window again, so the same call now hides it instead
  // of minimising it.
  tray->HideApplication();
  EXPECT_FALSE(env.IsVisible(form.Handle()));
}

// The round trip: brought within reach, then the icon is accepted. The windows end as
// the user left them, and the owner's style changes only while it is hidden (the taskbar
// reads a shown window's style when it is shown).
struct RoundTripCase {
  const char* name;
  bool open_before;         // the window open when it is brought within reach
  int user;                 // while within reach: 0 nothing, 1 Open, 2 Hide, 3 its taskbar entry
  bool open_after;          // the window open once the icon is in
  friend void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }
};

class RoundTrip : public RefusedAddTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, TheIconBackLeavesTheWindowsAsTheUserLeftThem) {
  const RoundTripCase& c = GetParam();
  // As the program binds it: the entry restored is the window opened.
  app.OnRestore = [this] { tray->ShowApplication(); };
  env.SetNotificationAreaAvailable(false);
  tray->SetIconVisible(true);
  if (c.open_before) {
    // Opens the window while the icon is already missing, so the minute runs out with the window
    // in front of the user.
    tray->ShowApplication();
  }
  env.ClearRecords();
  // Ends exactly with the retry at 61000, whose refusal brings the application within reach.
  env.Advance(61000);
  ASSERT_TRUE(tray->WithinReach());
  EXPECT_FALSE(ToolWindow());
  EXPECT_TRUE(env.IsVisible(app.Handle()));
  EXPECT_EQ(env.Window(form.Handle())->Minimized, !c.open_before);
  if (c.open_before) {
    // An open window keeps its place: only the owner is hidden and shown again, without
    // activation, so that its changed style is read. The form gets no call at all.
    EXPECT_EQ(env.ShowWindowCalls(),
              (std::vector<headless::ShowWindowCall>{{app.Handle(), SW_HIDE},
                                                     {app.Handle(), SW_SHOWNA}}));
    EXPECT_FALSE(env.RestoreFromTaskbar()) << "an open application is not minimised";
  }
  switch (c.user) {
    case 1:
      tray->ShowApplication();
      break;
    case 2:
      tray->HideApplication();
      EXPECT_TRUE(env.Window(form.Handle())->Minimized);
      break;
    case 3:
      // Pressing the entry runs OnRestore, which opens the window as the Open command would.
      ASSERT_TRUE(env.RestoreFromTaskbar());
      EXPECT_FALSE(env.Window(form.Handle())->Minimized);
      break;
    default:
      break;
  }
  if (c.user == 0 && !c.open_before) {
    // Untouched, a minimised application stays so.
    EXPECT_TRUE(env.Window(form.Handle())->Minimized);
  }

  env.SetNotificationAreaAvailable(true);
  env.ClearRecords();
  // The retry at 91000 is the first to find the area available, and the taskbar entry is given up
  // with it.
  env.Advance(30000);
  ASSERT_EQ(env.TrayIcons().size(), 1u);
  EXPECT_FALSE(tray->WithinReach());
  EXPECT_TRUE(ToolWindow());
  ASSERT_FALSE(env.ShowWindowCalls().empty());
  // The owner has to be hidden before its tool window style is put back, so this must be the first
  // call whatever comes later.
  EXPECT_EQ(env.ShowWindowCalls().front(), (headless::ShowWindowCall{app.Handle(), SW_HIDE}));
  EXPECT_EQ(env.IsVisible(form.Handle()), c.open_after);
  // The owner follows the form: shown again if the window is open, left hidden if it is not.
  EXPECT_EQ(env.IsVisible(app.Handle()), c.open_after);
  if (c.open_after) {
    EXPECT_FALSE(env.Window(form.Handle())->Minimized);
  }
  EXPECT_FALSE(env.RestoreFromTaskbar()) << "no entry is left to press";
}

// For open_then_hide the user's Hide could only minimise at first. Once the icon is in, it is
// carried out in full and the window is gone.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundTrip,
    ::testing::Values(RoundTripCase{"hidden", false, 0, false},
                      RoundTripCase{"hidden_then_open", false, 1, true},
                      RoundTripCase{"hidden_then_from_the_taskbar", false, 3, true},
                      RoundTripCase{"open_then_hide", true, 2, false},
                      RoundTripCase{"open", true, 0, true}),
    [](const ::testing::TestParamInfo<RoundTripCase>& p) { return p.param.name; });

TEST_F(RefusedAddTest, AnOpenWindowIsLeftOpenWhenBroughtWithinReach) {
  env.SetNotificationAreaAvailable(false);
  tray->SetIconVisible(true);
  // The add has been refused already when the window is opened. Opening it neither stops the
  // retries nor starts the minute again, so 61000 still applies.
  tray->ShowApplication();
  env.Advance(61000);
  EXPECT_TRUE(tray->WithinReach());
  EXPECT_FALSE(ToolWindow());
  EXPECT_TRUE(env.IsVisible(form.Handle()));
  EXPECT_FALSE(env.Window(form.Handle())->Minimized);
}

}  // namespace
