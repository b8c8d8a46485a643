// TForm1's handlers: the show-phase command, the animation, the hourly refresh, the
// date selection through the year and month lists, and tray mode.
#include "TForm1.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

#include "ModuleState.h"
#include "PhaseWords.h"
#include "lunar.h"

namespace window {

namespace {

// The module-level state, all zero when the program starts.
ModuleState state;

constexpr const char* kDayError = "Day error, please choose day manually";

// The longest words of any date ("Waning crescent; first quarter on 30 September 2026")
// fit: each text a reader is given has one buffer of this size, so that the heap does not
// follow the length of the day's words.
constexpr std::size_t kWordsCapacity = 64;

std::string ReaderWords(const lunar::Date& date) {
  std::string words;
  words.reserve(kWordsCapacity);
  words += lunar::PhaseInWords(date);
  return words;
}

// The number that list item `index` stands for: the integer value of its text. Item -1
// fails with the list's index error.
int NumberOfItem(const ui::TListBox& list, int index) {
  const std::string& text = list.Item(index);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) {
    throw ui::EConvertError("'" + text + "' is not a valid integer value");
  }
  return value;
}

int SelectedNumber(const ui::TListBox& list) {
  return NumberOfItem(list, list.ItemIndex());
}

// Selects the first item, then each next one, until the selected item stands for `value`
// or the last item is selected; by program, so no click event runs.
void SelectNumberOrLast(ui::TListBox& list, int value) {
  list.SetItemIndex(0);
  while (SelectedNumber(list) != value && list.ItemIndex() < list.Count() - 1) {
    list.SetItemIndex(list.ItemIndex() + 1);
  }
}

int IndexOfNumber(const ui::TListBox& list, int value) {
  for (int i = 0; i < list.Count(); ++i) {
    if (NumberOfItem(list, i) == value) {
      return i;
    }
  }
  return -1;
}

// Selects the item that stands for `value` in one step, or the last item where none does,
// as the first run would.
void SelectNumber(ui::TListBox& list, int value) {
  const int index = IndexOfNumber(list, value);
  list.SetItemIndex(index >= 0 ? index : list.Count() - 1);
}

// The clock can put the calendar on a year the list does not have: then neither list may
// claim a year or month, since the date shown is not one of theirs.
bool YearListed(const ui::TListBox& years, int year) {
  return IndexOfNumber(years, year) >= 0;
}

// Both lists on the calendar's year and month, or neither on anything.
void ListsFollow(const ui::TCalendar& calendar, ui::TListBox& years, ui::TListBox& months) {
  if (!YearListed(years, calendar.Year())) {
    years.SetItemIndex(-1);
    months.SetItemIndex(-1);
    return;
  }
  SelectNumber(years, calendar.Year());
  SelectNumber(months, calendar.Month());
}

}  // namespace

const ModuleState& State() {
  return state;
}

TForm1::~TForm1() {
  // The program's run ends with its main window. PictureSlots must not outlive the
  // pictures it refers to, and a later window in the same process starts from zero.
  state = ModuleState{};
}

void TForm1::HideAllSlots() {
  for (ui::TImage* picture : state.PictureSlots) {
    picture->SetVisible(false);
  }
}

// Runs only while the year list has no selected item: at the command's first run.
void TForm1::SynchroniseLists() {
  if (!YearListed(*ListBox1, state.SelectedDate.year)) {
    return;  // both lists stay without a selection
  }
  SelectNumberOrLast(*ListBox1, state.SelectedDate.year);
  SelectNumberOrLast(*ListBox2, state.SelectedDate.month);
}

void TForm1::ShowDayError() {
  ui::TApplication& application = ui::Application();
  application.MessageBox(kDayError, application.Title(), MB_OK);
}

void TForm1::ShowInTray(int index) {
  // The icon's words for a reader are today's phase, whatever date the window shows.
  const ui::CalendarDate today = ui::TCalendar::Today();
  Traymoon->SetDescription(
      ReaderWords({static_cast<std::uint16_t>(today.Day), static_cast<std::uint16_t>(today.Month),
                   static_cast<std::uint16_t>(today.Year)}));
  if (TTrayIcon* holder = TrayIconTable(index)) {
    Traymoon->SetIcon(holder->Icon());
  }
  // A new picture reaches the notification area only with the icon's next add.
  Traymoon->SetIconVisible(false);
  Traymoon->SetIconVisible(true);
}

void TForm1::TrayUpdate(int index) {
  ShowInTray(index);
  state.TrayFlag = 1;
}

void TForm1::HideAtAnimationEnd() {
  if (state.TrayFlag == 1) {
    Traymoon->HideApplication();
  }
}

void TForm1::Button1Click(ui::TComponent* /*Sender*/) {
  HideAllSlots();
  state.SelectedDate.day = static_cast<std::uint16_t>(Calendar->Day());
  state.SelectedDate.month = static_cast<std::uint16_t>(Calendar->Month());
  state.SelectedDate.year = static_cast<std::uint16_t>(Calendar->Year());

  // TargetIndex is 0 only until the first run has set it; a year list left without a
  // selection by a date outside it does not make a later run a first one.
  bool first_run = false;
  if (state.TargetIndex == 0 && ListBox1->ItemIndex() == -1) {
    first_run = true;
    SynchroniseLists();
  }

  newmoon->SetCaption("");
  fullmoon->SetCaption("");
  firstq->SetCaption("");
  lastq->SetCaption("");
  lunar::PhaseDays days =
      lunar::PrincipalPhaseDays(state.SelectedDate.year, state.SelectedDate.month);
  newmoon->SetCaption(std::move(days.NewMoon));
  firstq->SetCaption(std::move(days.FirstQuarter));
  fullmoon->SetCaption(std::move(days.FullMoon));
  lastq->SetCaption(std::move(days.LastQuarter));
  state.TargetIndex = lunar::PictureIndexOfDate(state.SelectedDate);

  if (first_run || state.TrayFlag == 1) {
    TrayUpdate(state.TargetIndex);
  }
  // Already running, the animation keeps its rhythm and turns toward the new target.
  Timer1->SetEnabled(true);
}

void TForm1::FormCreate(ui::TComponent* Sender) {
  state.TrayFlag = 0;
  for (int k = 1; k <= artwork::kIndexCount; ++k) {
    state.PictureSlots[k - 1] = MoonPicture(artwork::NumberOfIndex(k));
  }
  state.ShownIndex = 1;
  HideAllSlots();
  Button1Click(Sender);
  CalendarChange(Sender);
}

void TForm1::Timer1Timer(ui::TComponent* /*Sender*/) {
  HideAllSlots();
  if (state.ShownIndex < state.TargetIndex) {
    ++state.ShownIndex;
  } else if (state.ShownIndex > state.TargetIndex) {
    --state.ShownIndex;
  }
  if (state.ShownIndex > artwork::kIndexCount) {
    state.ShownIndex = 1;
  } else if (state.ShownIndex < 1) {
    state.ShownIndex = artwork::kIndexCount;
  }
  state.PictureSlots[state.ShownIndex - 1]->SetVisible(true);
  if (state.ShownIndex == state.TargetIndex) {
    Timer1->SetEnabled(false);
    // A reader hears the photograph's phase once it stands still, not at every step.
    Panel1->SetAccessibleName(ReaderWords(state.SelectedDate));
    HideAtAnimationEnd();
  }
}

void TForm1::CalendarChange(ui::TComponent* Sender) {
  // No month selected after the first run: the calendar is on a year outside the list,
  // and its own month is the one in question.
  const int m = ListBox2->ItemIndex() == -1 && state.TargetIndex != 0
                    ? Calendar->Month()
                    : SelectedNumber(*ListBox2);  // unprotected: fails only before the first run
  try {
    if (m == Calendar->Month()) {
      Button1Click(Sender);
    }
  } catch (...) {
    ShowDayError();
  }
}

void TForm1::Open1Click(ui::TComponent* /*Sender*/) {
  Traymoon->ShowApplication();
  state.TrayFlag = 0;
}

void TForm1::Close1Click(ui::TComponent* /*Sender*/) {
  Close();
}

void TForm1::Timer2Timer(ui::TComponent* Sender) {
  ShowToday(Sender);
}

void TForm1::ShowToday(ui::TComponent* Sender) {
  Calendar->SetUseCurrentDate(false);
  Calendar->SetUseCurrentDate(true);
  // By program, so no click handler runs; a later day or year click then shows its date.
  ListsFollow(*Calendar, *ListBox1, *ListBox2);
  Button1Click(Sender);
  // Hidden, the run above has set the icon. Open, only the icon follows today: the
  // window stays open and keeps no tray state.
  if (state.TrayFlag != 1) {
    ShowInTray(state.TargetIndex);
  }
}

void TForm1::ListBox1Click(ui::TComponent* /*Sender*/) {
  try {
    const int y = SelectedNumber(*ListBox1);
    Calendar->SetYear(y);
    if (ListBox2->ItemIndex() == -1) {
      // From a year outside the list: the month shown is a listed one again.
      SelectNumber(*ListBox2, Calendar->Month());
    }
  } catch (...) {
    ShowDayError();
    // The calendar kept its date: the year list must show the year the calendar holds,
    // or a later day click would show the old year under the new one.
    const int index = IndexOfNumber(*ListBox1, Calendar->Year());
    if (index >= 0) {
      ListBox1->SetItemIndex(index);
    } else {
      ListsFollow(*Calendar, *ListBox1, *ListBox2);
    }
  }
}

void TForm1::ListBox2Click(ui::TComponent* Sender) {
  const int m = SelectedNumber(*ListBox2);  // unprotected, as in CalendarChange
  try {
    // Lower the day first, so that the month is never set onto a day it lacks.
    if (Calendar->Day() > 30 && (m == 4 || m == 6 || m == 9 || m == 11)) {
      Calendar->SetDay(30);
      Calendar->SetMonth(m);
    }
    if (Calendar->Day() > 28 && m == 2) {
      Calendar->SetDay(28);
      Calendar->SetMonth(2);
    }
    Calendar->SetMonth(m);
    CalendarChange(Sender);
  } catch (...) {
    ShowDayError();
  }
  if (ListBox1->ItemIndex() == -1) {
    // Still a year outside the list: no month claimed either.
    ListsFollow(*Calendar, *ListBox1, *ListBox2);
  }
}

void TForm1::Button2Click(ui::TComponent* /*Sender*/) {
  state.TrayFlag = 1;
  Traymoon->HideApplication();
}

void TForm1::Button3Click(ui::TComponent* /*Sender*/) {
  Close();
}

}  // namespace window
