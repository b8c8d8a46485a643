// Components and controls: ownership, the loading state, windows made on demand, what
// a change tells the backend, fonts, and the list box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"

namespace {

using ControlsTest = PlatformTest;

// Notes its after-loading notification and its destruction.
class Probe : public ui::TComponent {
 public:
  // The log is held by reference, so it has to outlive the probe, whose destructor still writes to
  // it.
  Probe(ui::TComponent* owner, std::vector<std::string>& log, std::string name)
      : ui::TComponent(owner), log_(log) {
    Name = std::move(name);
  }
  ~Probe() override { log_.push_back("destroy " + Name); }
  void Loaded() override {
    // The loading state is read before the base class is called, so the entry shows the state on
    // arrival.
    log_.push_back("loaded " + Name + (Loading() ? " while loading" : ""));
    ui::TComponent::Loaded();
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(ControlsTest, AnOwnerDestroysWhatItOwnsInReverseOrder) {
  // Declared outside the block so that it still exists when the owner's destruction writes to it.
  std::vector<std::string> log;
  {
    ui::TComponent owner(nullptr);
    auto& a = ui::Make<Probe>(owner, log, "a");
    ui::Make<Probe>(a, log, "a1");
    ui::Make<Probe>(owner, log, "b");
    ui::Make<Probe>(owner, log, "c");
    ASSERT_EQ(owner.Components().size(), 3u);
    EXPECT_EQ(owner.Components()[0], &a);
    EXPECT_EQ(a.Owner(), &owner);
  }
  // Siblings go last made first. "destroy a" precedes "destroy a1" because the probe's destructor
  // body runs before the base class destructor, which releases the components it owns.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy c", "destroy b", "destroy a", "destroy a1"}));
}

TEST_F(ControlsTest, InsertComponentRefusesAComponentMadeForAnotherOwner) {
  ui::TComponent a(nullptr);
  ui::TComponent b(nullptr);
  // The component already names b as its owner, so a must refuse it and leave its own list
  // unchanged.
  EXPECT_THROW(a.InsertComponent(std::make_unique<ui::TComponent>(&b)), std::invalid_argument);
  EXPECT_TRUE(a.Components().empty());
}

TEST_F(ControlsTest, LoadingALayoutThenLoadedInOrderOfOwnershipThenOnCreate) {
  std::vector<std::string> log;
  form.OnCreate = [&](ui::TComponent* sender) {
    EXPECT_EQ(sender, &form);
    log.push_back(std::string("create") + (form.Loading() ? " while loading" : ""));
  };
  // Components made inside the callback are in the loading state from construction. After it
  // returns they get Loaded in the order they were made, still loading; the state then ends, and
  // OnCreate runs last, when event code can treat the form as complete.
  form.LoadLayout([&] {
    EXPECT_TRUE(form.Loading());
    auto& first = ui::Make<Probe>(form, log, "first");
    EXPECT_TRUE(first.Loading());
    ui::Make<Probe>(form, log, "second");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"loaded first while loading",
                                           "loaded second while loading", "create"}));
  EXPECT_FALSE(form.Loading());
  for (ui::TComponent* c : form.Components()) {
    EXPECT_FALSE(c->Loading());
  }
  app.DestroyForms();  // the probes write to `log` as they go
}

TEST_F(ControlsTest, AnErrorInOnCreateIsReportedAndStartUpGoesOn) {
  form.OnCreate = [](ui::TComponent*) { throw ui::EConvertError("Bad date"); };
  // The error is shown to the user and doesn't leave LoadLayout, so the caller carries on as after
  // a normal start.
  EXPECT_NO_THROW(form.LoadLayout([] {}));
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].Text, "Bad date");
  EXPECT_EQ(env.MessageBoxes()[0].Caption, "Platform test");
  EXPECT_EQ(env.MessageBoxes()[0].Flags, MB_OK | MB_ICONERROR);
}

TEST_F(ControlsTest, WindowsAreMadeOnFirstUseWithThoseOfTheWindowedChildren) {
  auto& panel = ui::Make<ui::TPanel>(form);
  panel.SetParent(&form);
  auto& button = ui::Make<ui::TButton>(form);
  button.SetParent(&panel);
  auto& label = ui::Make<ui::TLabel>(form);
  label.SetParent(&panel);
  // A baseline count, taken while the form and its children have no windows yet.
  const int windows = env.Live().Windows;
  EXPECT_FALSE(form.HandleAllocated());

  // Asking a grandchild for its window makes the whole tree, parents first.
  const HWND button_window = button.Handle();
  EXPECT_TRUE(form.HandleAllocated());
  EXPECT_TRUE(panel.HandleAllocated());
  // Three windows for form, panel and button. The label is a graphic control, drawn by its parent,
  // and adds none.
  EXPECT_EQ(env.Live().Windows, windows + 3);
  EXPECT_EQ(env.Window(button_window)->Parent, panel.Handle());
  EXPECT_EQ(env.Window(panel.Handle())->Parent, form.Handle());
  EXPECT_EQ(env.Window(form.Handle())->Kind, headless::WindowKind::Form);
  EXPECT_EQ(env.ControlOf(button_window), &button);
  EXPECT_TRUE(env.IsMainForm(form.Handle()));
  EXPECT_FALSE(env.IsMainForm(panel.Handle()));

  // A windowed control that joins a parent with a window gets its own at once.
  auto& list = ui::Make<ui::TListBox>(form);
  list.SetParent(&form);
  EXPECT_TRUE(list.HandleAllocated());
  // Asking again returns the same window, so a handle that was read earlier stays usable after
  // other controls join the form.
  EXPECT_EQ(button.Handle(), button_window);  // made once
}

TEST_F(ControlsTest, ChangesReachTheBackend) {
  auto& panel = ui::Make<ui::TPanel>(form);
  panel.SetParent(&form);
  auto& picture = ui::Make<ui::TImage>(form);
  picture.SetParent(&panel);
  auto& button = ui::Make<ui::TButton>(form);
  button.SetParent(&panel);
  // The windows must exist before the changes start, because the counters read below belong to
  // them.
  const HWND panel_window = panel.Handle();
  const HWND button_window = button.Handle();

  // A graphic control has its parent repaint; a windowed control brings its window over.
  const int repaints = env.Window(panel_window)->Invalidations;
  picture.SetVisible(false);
  picture.SetVisible(false);  // no change, nothing to repaint
  EXPECT_EQ(env.Window(panel_window)->Invalidations, repaints + 1);
  picture.SetBounds(1, 2, 3, 4);  // the area left and the area taken
  // One repaint from hiding the picture plus two from SetBounds makes three. Without the repaint
  // of the old area, the picture would remain drawn where it used to be.
  EXPECT_EQ(env.Window(panel_window)->Invalidations, repaints + 3);

  const int syncs = env.Window(button_window)->Syncs;
  button.SetCaption("Hide");
  button.SetVisible(false);
  // One sync for the caption and one for the visibility.
  EXPECT_EQ(env.Window(button_window)->Syncs, syncs + 2);
  EXPECT_FALSE(env.Window(button_window)->Shown);
  button.SetVisible(true);
  EXPECT_TRUE(env.Window(button_window)->Shown);
}

TEST_F(ControlsTest, AReadersWordsReachThePeerThatShowsTheControl) {
  auto& panel = ui::Make<ui::TPanel>(form);
  panel.SetParent(&form);
  auto& picture = ui::Make<ui::TImage>(form);
  picture.SetParent(&panel);
  auto& list = ui::Make<ui::TListBox>(form);
  list.SetParent(&panel);
  const HWND panel_window = panel.Handle();
  const HWND list_window = list.Handle();
  // Reads the current count of a window at each call, so the checks can follow the steps in order.
  const auto changes = [this](HWND window) { return env.Window(window)->AccessibilityChanges; };

  // A graphic control is told of through its parent, a windowed one through its own window.
  picture.SetAccessibleName("Full moon");
  picture.SetAccessibleName("Full moon");  // unchanged: no event
  EXPECT_EQ(changes(panel_window), 1);
  list.SetAccessibleName("Month");
  list.SetAccessibleDescription("The month shown");
  EXPECT_EQ(changes(list_window), 2);
  // The list has its own window, so its words leave the count of the panel at the 1 that came from
  // the picture.
  EXPECT_EQ(changes(panel_window), 1);

  list.SetItems({"1", "2", "3"});
  list.SetItemDescriptions({"January", "February"});
  list.SetItemDescriptions({"January", "February"});
  // Two from the name and description plus one for the first set of item descriptions. Neither
  // SetItems nor the repeated equal descriptions add to this count.
  EXPECT_EQ(changes(list_window), 3);
  EXPECT_EQ(list.ItemDescription(1), "February");
  // There may be fewer descriptions than items: item 2 exists without one and reads as empty, just
  // like the indexes -1 and 3 that have no item.
  EXPECT_EQ(list.ItemDescription(2), "");  // an item without one
  EXPECT_EQ(list.ItemDescription(-1), "");
  EXPECT_EQ(list.ItemDescription(3), "");

  // A label's caption is its name for a reader: a new one is told, an equal one not.
  auto& label = ui::Make<ui::TLabel>(form);
  label.SetParent(&panel);
  label.SetCaption("23");
  label.SetCaption("23");
  // One from the picture's name and one from the first caption; the second, equal caption adds
  // nothing.
  EXPECT_EQ(changes(panel_window), 2);

  // Without a window nothing is told, and the words are kept for when there is one.
  auto& loose = ui::Make<ui::TImage>(form);
  loose.SetAccessibleName("Moon");
  EXPECT_EQ(loose.AccessibleName(), "Moon");
}

TEST_F(ControlsTest, AControlWithoutAFontOfItsOwnTakesItsParents) {
  auto& panel = ui::Make<ui::TPanel>(form);
  panel.SetParent(&form);
  auto& label = ui::Make<ui::TLabel>(form);
  label.SetParent(&panel);
  EXPECT_EQ(label.Font(), ui::TFont{});
  ui::TFont bold;
  bold.Bold = true;
  // Set on the form after the label exists and still seen by it, through a panel that has no font
  // either: the font is looked up along the parents on reading, not copied when the parent is set.
  form.SetFont(bold);
  EXPECT_TRUE(label.Font().Bold);
  EXPECT_FALSE(label.HasOwnFont());
  ui::TFont big;
  big.Height = -24;
  label.SetFont(big);
  EXPECT_EQ(label.Font().Height, -24);
  // An own font replaces the inherited one as a whole. Only Height was set in it, yet the form's
  // bold doesn't show through.
  EXPECT_FALSE(label.Font().Bold);
}

TEST_F(ControlsTest, AutoSizeGivesAPictureControlThePicturesSize) {
  auto& picture = ui::Make<ui::TImage>(form);
  picture.SetBounds(5, 2, 30, 30);
  ui::TBitmap bitmap;
  bitmap.Width = 300;
  bitmap.Height = 280;
  picture.SetPicture(bitmap);
  // Without AutoSize the picture is accepted and the bounds stay at 30 by 30.
  EXPECT_EQ(picture.Bounds(), (ui::TRect{5, 2, 30, 30}));
  picture.AutoSize = true;
  picture.SetPicture(bitmap);
  // Width and height follow the picture while the corner stays at 5, 2.
  EXPECT_EQ(picture.Bounds(), (ui::TRect{5, 2, 300, 280}));
}

TEST_F(ControlsTest, ADestroyedControlLeavesItsParentsList) {
  auto& panel = ui::Make<ui::TPanel>(form);
  {
    // This label has a parent but no owner, and it is destroyed at the end of the block. The
    // parent's list doesn't own its controls, so a label that failed to remove itself would leave
    // a dangling pointer there.
    ui::TLabel label(nullptr);
    label.SetParent(&panel);
    EXPECT_EQ(panel.Controls().size(), 1u);
  }
  EXPECT_TRUE(panel.Controls().empty());
}

// A list of three years on the form, with a handler that records the selection it finds when it is
// called.
class ListBoxTest : public PlatformTest {
 protected:
  ListBoxTest() {
    list.SetParent(&form);
    list.SetItems({"1600", "1601", "1602"});
    list.OnClick = [this](ui::TComponent* sender) {
      EXPECT_EQ(sender, &list);
      // Reading the index inside the handler shows that the selection is already made when the
      // click is raised.
      clicks.push_back(list.ItemIndex());
    };
  }
  // Initialised after the base fixture has built the form and before the constructor body runs, so
  // the body can already use it. The form owns the list.
  ui::TListBox& list = ui::Make<ui::TListBox>(form);
  std::vector<int> clicks;
};

TEST_F(ListBoxTest, ReadingAnItemOutsideTheListIsTheListIndexError) {
  EXPECT_EQ(list.ItemIndex(), -1);
  for (int index : {-1, 3, 1000}) {
    try {
      (void)list.Item(index);
      // Reached only when Item returned normally, which would otherwise let the test pass
      // unnoticed.
      ADD_FAILURE() << "no error for item " << index;
    } catch (const ui::EListError& e) {
      EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  EXPECT_EQ(list.Item(2), "1602");
}

TEST_F(ListBoxTest, SelectingByProgramRaisesNoClick) {
  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.SetItemIndex(7);  // outside: ignored
  EXPECT_EQ(list.ItemIndex(), 1);
  // Unlike 7, the value -1 is accepted: it means no selection and clears the current one.
  list.SetItemIndex(-1);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, AUserSelectionSelectsThenClicksEvenOnTheSelectedItem) {
  EXPECT_FALSE(env.SelectListItem(list, 2));  // not on screen
  ShowForm();
  ASSERT_TRUE(env.SelectListItem(list, 2));
  ASSERT_TRUE(env.SelectListItem(list, 2));
  // Index 3 is one past the last item, so nothing is selected and no click is added.
  EXPECT_FALSE(env.SelectListItem(list, 3));
  EXPECT_EQ(clicks, (std::vector<int>{2, 2}));
  list.SetItems({"a"});
  // New items drop the old selection; index 2 would point past the end of a list of one.
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ListBoxTest, AClickHandlersErrorGoesToTheDefaultReport) {
  ShowForm();
  // Selecting item 0 makes the handler ask for item -1, which throws EListError. The message box
  // then shows that exception's text, while the selection call still returns true.
  list.OnClick = [this](ui::TComponent*) { (void)list.Item(list.ItemIndex() - 1); };
  ASSERT_TRUE(env.SelectListItem(list, 0));
  ASSERT_EQ(env.MessageBoxes().size(), 1u);
  EXPECT_EQ(env.MessageBoxes()[0].Text, "List index out of bounds (-1)");
}

}  // namespace
