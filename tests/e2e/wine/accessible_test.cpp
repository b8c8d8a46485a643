// The Win32 accessible objects on real windows of a Wine desktop, read in the program's
// own process as a reader reads them across processes: what the layout's names and
// relations turn into (a named photograph panel, named and unnamed pictures, a text that
// a caption names, a list named by its label or its own name, hidden controls left out),
// and the reader's events when names and the calendar's date change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components.h"
// After windows.h, which it needs.
#include <oleacc.h>

namespace {

// Puts real windows on the desktop, copies their accessible trees into plain values and compares
// those with what the layout should give. ReadWindow gets the root object from the system, Read
// walks down its children, and ReadOne asks for the properties of each object or element. The last
// case goes the other way: it changes controls under an event hook, whose callback stores events
// through the shared g_events pointer. Those events arrive only while this thread handles
// messages, so this pump must run between a change and its checks.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
}

// Takes ownership of the string and frees it, so a caller must not use it afterwards. Each UTF-16
// unit is cut to one char, which keeps ASCII names intact but no others. Null gives an empty
// string.
std::string Narrow(BSTR text) {
  std::string narrow;
  if (text != nullptr) {
    for (const wchar_t* c = text; *c != 0; ++c) {
      narrow += static_cast<char>(*c);
    }
    SysFreeString(text);
  }
  return narrow;
}

// A snapshot that holds no COM references, so it stays valid after the objects are released. A
// property the object doesn't supply keeps its zero or empty default.
struct Node {
  long Role = 0;
  std::string Name;
  std::string Description;
  long State = 0;
  std::vector<Node> Children;
};

// Properties are asked for by child id: CHILDID_SELF (0) means the object itself, other values its
// simple elements.
VARIANT Child(long id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

Node ReadOne(IAccessible* object, long id) {
  Node n;
  VARIANT v;
  VariantInit(&v);
  if (SUCCEEDED(object->get_accRole(Child(id), &v)) && v.vt == VT_I4) {
    n.Role = v.lVal;
  }
  // Emptied before its second use, so that the role can't be taken for the state.
  VariantInit(&v);
  if (SUCCEEDED(object->get_accState(Child(id), &v)) && v.vt == VT_I4) {
    n.State = v.lVal;
  }
  BSTR text = nullptr;
  // S_OK rather than SUCCEEDED, because S_FALSE is a success code that means there is no name.
  if (object->get_accName(Child(id), &text) == S_OK) {
    n.Name = Narrow(text);
  }
  // Narrow has freed the name, so the old pointer must not be carried into the next call.
  text = nullptr;
  if (object->get_accDescription(Child(id), &text) == S_OK) {
    n.Description = Narrow(text);
  }
  return n;
}

Node Read(IAccessible* object) {
  Node n = ReadOne(object, CHILDID_SELF);
  long count = 0;
  object->get_accChildCount(&count);
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  // An object may hand over fewer children than it counted; only the first `got` entries are
  // filled.
  if (count > 0 && SUCCEEDED(AccessibleChildren(object, 0, count, children.data(), &got))) {
    for (long i = 0; i < got; ++i) {
      VARIANT& c = children[static_cast<std::size_t>(i)];
      // A child with an object of its own is read recursively. One given as a plain id has no
      // object, so its parent is asked about it.
      if (c.vt == VT_DISPATCH) {
        IAccessible* inner = nullptr;
        c.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&inner));
        n.Children.push_back(Read(inner));
        inner->Release();
      } else {
        n.Children.push_back(ReadOne(object, c.lVal));
      }
      // Drops the reference held by the array entry; the one from QueryInterface is separate and
      // is released above.
      VariantClear(&c);
    }
  }
  return n;
}

Node ReadWindow(HWND window) {
  IAccessible* object = nullptr;
  // EXPECT, since ASSERT can't be used in a function that returns a value. On failure the caller
  // gets an empty Node.
  EXPECT_EQ(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                       reinterpret_cast<void**>(&object)),
            S_OK);
  if (object == nullptr) {
    return {};
  }
  Node n = Read(object);
  object->Release();
  return n;
}

// The reader's events raised for the windows of this process, while a case runs.
struct Event {
  DWORD Kind;
  HWND Window;
  long Child;
  friend bool operator==(const Event&, const Event&) = default;
};
// The hook callback has no parameter for user data, so the running case lends its vector here.
// Null means that events are dropped.
std::vector<Event>* g_events = nullptr;
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD kind, HWND window, LONG object, LONG child, DWORD,
                      DWORD) {
  // Keeps events about client areas and their children, leaving out those for other parts such as
  // the window itself or the caret.
  if (g_events != nullptr && object == OBJID_CLIENT) {
    g_events->push_back({kind, window, child});
  }
}

class Win32Accessible : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    application.Initialize();
    form = &ui::Make<ui::TForm>(owner);
    form->ClientWidth = 400;
    form->ClientHeight = 300;
    caption = &MakeLabel("New moon:", 10);
    days = &MakeLabel("9", 30);
    caption->FocusControl = days;
    hidden = &MakeLabel("never shown", 50);
    hidden->SetVisible(false);
    symbol = &MakeImage(*form, 70);
    symbol->SetAccessibleName("New moon symbol");
    MakeImage(*form, 110);  // unnamed: decoration
    panel = &ui::Make<ui::TPanel>(owner);
    panel->SetParent(form);
    panel->SetBounds(200, 10, 100, 100);
    MakeImage(*panel, 0);
    MakeImage(*panel, 0).SetVisible(false);
    year_label = &MakeLabel("Year:", 130);
    list = &ui::Make<ui::TListBox>(owner);
    list->SetParent(form);
    list->SetBounds(10, 150, 60, 57);
    list->SetItems({"2025", "2026", "2027"});
    list->SetItemIndex(1);
    year_label->FocusControl = list;
    calendar = &ui::Make<ui::TCalendar>(owner);
    calendar->SetParent(form);
    calendar->SetBounds(150, 150, 233, 113);
    calendar->SetYear(2026);
    calendar->SetMonth(12);
    calendar->SetDay(21);
    form->Handle();
    Pump();
  }
  void TearDown() override { CoUninitialize(); }

  ui::TLabel& MakeLabel(const char* text, int top) {
    auto& label = ui::Make<ui::TLabel>(owner);
    label.SetParent(form);
    label.SetBounds(10, top, 80, 13);
    label.SetCaption(text);
    return label;
  }
  ui::TImage& MakeImage(ui::TWinControl& parent, int top) {
    auto& image = ui::Make<ui::TImage>(owner);
    image.SetParent(&parent);
    image.SetBounds(10, top, 30, 30);
    return image;
  }

  ui::TApplication application;
  // The raw pointers below are never deleted by the fixture. The components are made against this
  // owner, which is declared after the application and so is destroyed before it.
  ui::TComponent owner{nullptr};
  ui::TForm* form = nullptr;
  ui::TLabel* caption = nullptr;
  ui::TLabel* days = nullptr;
  ui::TLabel* hidden = nullptr;
  ui::TImage* symbol = nullptr;
  ui::TPanel* panel = nullptr;
  ui::TLabel* year_label = nullptr;
  ui::TListBox* list = nullptr;
  ui::TCalendar* calendar = nullptr;
};

TEST_F(Win32Accessible, TheFormReadsAsItsLayoutNamesIt) {
  // Children come in the order SetUp made them: caption, days, symbol, panel, year label, list,
  // calendar.
  const Node tree = ReadWindow(form->Handle());
  ASSERT_EQ(tree.Children.size(), 7u);  // hidden label and unnamed picture left out
  const auto& c = tree.Children;
  EXPECT_EQ(c[0].Role, ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(c[0].Name, "New moon:");
  EXPECT_EQ(c[1].Name, "9");
  EXPECT_EQ(c[1].Description, "New moon");  // named by its caption
  EXPECT_EQ(c[2].Role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(c[2].Name, "New moon symbol");
  // The panel of pictures: a pane while unnamed, with no picture in it.
  EXPECT_EQ(c[3].Role, ROLE_SYSTEM_PANE);
  EXPECT_TRUE(c[3].Children.empty());
  EXPECT_EQ(c[4].Name, "Year:");
  EXPECT_EQ(c[5].Role, ROLE_SYSTEM_LIST);
  EXPECT_EQ(c[5].Name, "Year");  // from its label, without the colon
  ASSERT_EQ(c[5].Children.size(), 3u);
  EXPECT_EQ(c[5].Children[1].Name, "2026");
  EXPECT_NE(c[5].Children[1].State & STATE_SYSTEM_SELECTED, 0);
  EXPECT_EQ(c[6].Role, ROLE_SYSTEM_TABLE);

  panel->SetAccessibleName("Waxing gibbous; full moon on 23 December 2026");
  list->SetAccessibleName("Year list");
  // The first tree is a copy and doesn't follow the new names, so the window is read again.
  const Node named = ReadWindow(form->Handle());
  ASSERT_EQ(named.Children.size(), 7u);
  EXPECT_EQ(named.Children[3].Role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(named.Children[3].Name, "Waxing gibbous; full moon on 23 December 2026");
  EXPECT_EQ(named.Children[5].Name, "Year list");  // its own name before its label's
}

TEST_F(Win32Accessible, TheCalendarIsATableOfDates) {
  const Node table = ReadWindow(calendar->Handle());
  ASSERT_EQ(table.Children.size(), 7u + 31u);
  EXPECT_EQ(table.Children[0].Role, ROLE_SYSTEM_COLUMNHEADER);
  EXPECT_EQ(table.Children[0].Name, "Sunday");
  // Seven weekday headers come first, so day d is at index 7 + d - 1: the 21st is at 27.
  const Node& day = table.Children[7 + 21 - 1];
  EXPECT_EQ(day.Role, ROLE_SYSTEM_CELL);
  EXPECT_EQ(day.Name, "Monday 21 December 2026");
  EXPECT_NE(day.State & STATE_SYSTEM_SELECTED, 0);
  EXPECT_EQ(table.Children[7 + 20 - 1].State & STATE_SYSTEM_SELECTED, 0);

  calendar->SetMonth(2);  // 2026 is a common year: 28 days, 21 February a Saturday
  const Node february = ReadWindow(calendar->Handle());
  ASSERT_EQ(february.Children.size(), 7u + 28u);
  EXPECT_EQ(february.Children[7 + 21 - 1].Name, "Saturday 21 February 2026");
}

TEST_F(Win32Accessible, AReaderIsToldOfChanges) {
  ReadWindow(form->Handle());  // a reader has asked: from now on it is told
  ReadWindow(calendar->Handle());
  std::vector<Event> events;
  g_events = &events;
  // The range from focus to description change takes in the selection and name changes checked
  // below. Being out of context, the hook needs no module handle, and its events wait in this
  // thread's queue until Pump.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                                       &OnEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  days->SetCaption("10");
  symbol->SetAccessibleName("Symbol of the new moon");
  calendar->SetDay(22);
  Pump();
  UnhookWinEvent(hook);
  // The vector is local to this case, so the global must not outlive it.
  g_events = nullptr;
  const HWND f = form->Handle();
  const HWND c = calendar->Handle();
  // Child ids in events count from 1, while Children counts from 0: the days label is Children[1],
  // so its id is 2, and the symbol's is 3.
  EXPECT_NE(std::find(events.begin(), events.end(), Event{EVENT_OBJECT_NAMECHANGE, f, 2}),
            events.end())
      << "the caption's name change";
  EXPECT_NE(std::find(events.begin(), events.end(), Event{EVENT_OBJECT_NAMECHANGE, f, 3}),
            events.end())
      << "the picture's name change";
  // Past the seven headers, day 22 has id 29, one more than its index of 28 in the table.
  EXPECT_NE(std::find(events.begin(), events.end(), Event{EVENT_OBJECT_SELECTION, c, 7 + 22}),
            events.end())
      << "the calendar's new day selected";
}

}  // namespace
