// The main window's layout as data: the window's own properties, then every control and
// component in creation order with its place, size, text or picture, font, tab order and
// settings, and the member of TForm1 that holds it. TForm1::BuildLayout walks the rows;
// whatever needs a figure of the layout to act (where a day cell or the panel lies, for a
// test or an end-to-end probe) reads it here. All places and sizes are in 96-dpi units.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "ArtworkTable.h"
#include "TForm1.h"
#include "texts.h"

namespace window::layout {

// The fonts of the layout. The labels are white over the background picture.
enum class FontChoice {
  Inherited,     // the window's: "MS Sans Serif", 8 point, regular, window-text colour
  LabelBold,     // white, bold, 8 point
  LabelRegular,  // white, regular, 8 point
  LabelLarge,    // white, bold, 18 point (Label9's "+/- 1 day")
  Bold,          // the window's, bold (Button1)
};

// The two groups the layout makes by number rather than row by row: the 28 moon pictures
// inside the panel before it, and the 28 holders of the phase icons. Their creation
// orders are kPictureCreationOrder and kHolderCreationOrder.
struct MoonPictures {};
struct IconHolders {};

// The member of TForm1 that a row fills; its type is the row's kind, and says which of
// the columns below the row uses.
using Member =
    std::variant<ui::TImage * TForm1::*, ui::TLabel * TForm1::*, ui::TButton * TForm1::*,
                 ui::TPanel * TForm1::*, ui::TCalendar * TForm1::*, ui::TListBox * TForm1::*,
                 ui::TTimer * TForm1::*, TTrayIcon * TForm1::*, ui::TPopupMenu * TForm1::*,
                 ui::TMenuItem * TForm1::*, ui::TDayChange * TForm1::*, MoonPictures, IconHolders>;

struct Row {
  Member Bind;
  std::string_view Name;
  ui::TRect Bounds{};        // within the parent: the panel for the moon pictures
  std::string_view Text{};   // a label's or button's caption, a menu item's, a tray hint
  std::string_view Asset{};  // an image's picture or a tray icon's icon, in assets/
  FontChoice Font = FontChoice::Inherited;
  int TabOrder = -1;  // -1: not in the tab order
  int First = 0;      // a list's items are the numbers First..Last
  int Last = -1;
  bool Visible = true;
  bool Stretch = false;                  // image: the picture stretched to the bounds
  bool AutoSize = false;                 // image: the bounds take the picture's size
  bool Enabled = false;                  // timer
  unsigned Interval = 0;                 // timer, in milliseconds
  int StartOfWeek = 0;                   // calendar: the weekday of the first column, 0 = Sunday
  bool LeftPopup = false;                // tray icon: a left press opens the menu too
  bool StartMinimized = false;           // tray icon: hide the application once loaded
  std::string_view ReaderName{};         // what a screen reader calls the control
  std::string_view ReaderDescription{};  // and what it adds
};

// Every list box is this high, in rows of this height.
inline constexpr int kListHeight = 57;
inline constexpr int kListItemHeight = 13;

// The window's own properties.
struct FormRow {
  std::string_view Name;
  ui::TRect Bounds;  // the stored place; the first show centres the window
  int ClientWidth;
  int ClientHeight;
  std::string_view Icon;
};
inline constexpr FormRow kForm{"Form1", {296, 172, 570, 364}, 570, 364, "icons/Vellomira.ico"};

// The creation orders of the moon pictures inside Panel1 and of the icon holders.
inline constexpr std::array<int, artwork::kArtworkCount> kPictureCreationOrder = {
    24, 25, 26, 27, 28, 1,  2,  3,  4,  5,  6,  7,  8,  9,
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
inline constexpr std::array<int, artwork::kArtworkCount> kHolderCreationOrder = {
    25, 2,  1,  23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
    12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  28, 27, 26, 24};

// Where moon picture N (ImageN) lies in the panel: all share the panel's square, and
// Image28's stored top is 2, the others' 5.
constexpr ui::TRect MoonPictureBounds(int number) {
  return {5, number == 28 ? 2 : 5, 300, 300};
}

using F = FontChoice;
// One control a row, on two lines where its settings do not fit on one.
// clang-format off
inline constexpr Row kRows[] = {
    {.Bind = &TForm1::Image29, .Name = "Image29", .Bounds = {0, 0, 570, 364},
     .Asset = "background.bmp", .Stretch = true},
    {.Bind = &TForm1::Label1, .Name = "Label1", .Bounds = {328, 8, 31, 13}, .Text = "Year:",
     .Font = F::LabelBold},
    {.Bind = &TForm1::Label2, .Name = "Label2", .Bounds = {400, 8, 40, 13}, .Text = "Month:",
     .Font = F::LabelBold},
    {.Bind = &TForm1::Label3, .Name = "Label3", .Bounds = {8, 344, 392, 13},
     .Text = assets::kContactLine, .Font = F::LabelBold},
    {.Bind = &TForm1::Label4, .Name = "Label4", .Bounds = {328, 83, 27, 13}, .Text = "Day:",
     .Font = F::LabelBold},
    {.Bind = &TForm1::Label5, .Name = "Label5", .Bounds = {360, 224, 64, 13},
     .Text = "New moon:", .Font = F::LabelBold},
    {.Bind = &TForm1::Label6, .Name = "Label6", .Bounds = {360, 256, 73, 13},
     .Text = "First quarter:", .Font = F::LabelBold},
    {.Bind = &TForm1::Label7, .Name = "Label7", .Bounds = {360, 288, 59, 13},
     .Text = "Full moon:", .Font = F::LabelBold},
    {.Bind = &TForm1::Label8, .Name = "Label8", .Bounds = {360, 320, 73, 13},
     .Text = "Last quarter:", .Font = F::LabelBold},
    {.Bind = &TForm1::newmoon, .Name = "newmoon", .Bounds = {432, 224, 54, 13},
     .Text = "newmoon", .Font = F::LabelBold},
    {.Bind = &TForm1::firstq, .Name = "firstq", .Bounds = {432, 256, 29, 13},
     .Text = "firstq", .Font = F::LabelBold},
    {.Bind = &TForm1::fullmoon, .Name = "fullmoon", .Bounds = {432, 288, 48, 13},
     .Text = "fullmoon", .Font = F::LabelBold},
    {.Bind = &TForm1::lastq, .Name = "lastq", .Bounds = {432, 320, 28, 13},
     .Text = "lastq", .Font = F::LabelBold},
    {.Bind = &TForm1::Label9, .Name = "Label9", .Bounds = {451, 37, 102, 29},
     .Text = "+/- 1 day", .Font = F::LabelLarge},
    // The symbols stand beside their phase's caption; the background says nothing and
    // has no name.
    {.Bind = &TForm1::firstimg, .Name = "firstimg", .Bounds = {328, 247, 30, 30},
     .Asset = "firstimg.bmp", .AutoSize = true, .ReaderName = "First quarter symbol"},
    {.Bind = &TForm1::newimg, .Name = "newimg", .Bounds = {328, 215, 30, 30},
     .Asset = "newimg.bmp", .AutoSize = true, .ReaderName = "New moon symbol"},
    {.Bind = &TForm1::lastimg, .Name = "lastimg", .Bounds = {328, 311, 30, 30},
     .Asset = "lastimg.bmp", .AutoSize = true, .ReaderName = "Last quarter symbol"},
    {.Bind = &TForm1::fullimg, .Name = "fullimg", .Bounds = {328, 279, 30, 30},
     .Asset = "fullimg.bmp", .AutoSize = true, .ReaderName = "Full moon symbol"},
    {.Bind = &TForm1::Label12, .Name = "Label12", .Bounds = {380, 83, 178, 13},
     .Text = "You can change year, month and day", .Font = F::LabelRegular},
    {.Bind = &TForm1::Label14, .Name = "Label14", .Bounds = {420, 344, 139, 13},
     .Text = assets::kImageCredit, .Font = F::LabelRegular},
    {.Bind = &TForm1::Label10, .Name = "Label10", .Bounds = {8, 327, 305, 13},
     .Text = assets::kNameAndVersion, .Font = F::LabelBold},
    {.Bind = &TForm1::Button1, .Name = "Button1", .Bounds = {152, 288, 201, 25},
     .Font = F::Bold, .TabOrder = 0, .Visible = false},
    // For a reader the panel is the photograph: one picture, named by the phase it shows
    // once each walk ends (Timer1Timer).
    {.Bind = &TForm1::Panel1, .Name = "Panel1", .Bounds = {8, 8, 313, 310}, .TabOrder = 1,
     .ReaderName = "Moon photograph", .ReaderDescription = "The moon's phase on the date chosen"},
    {.Bind = MoonPictures{}, .Name = "Image"},
    {.Bind = &TForm1::Calendar, .Name = "Calendar", .Bounds = {328, 98, 233, 113},
     .TabOrder = 2, .StartOfWeek = 0, .ReaderName = "Day"},
    {.Bind = &TForm1::ListBox1, .Name = "ListBox1", .Bounds = {328, 24, 57, kListHeight},
     .TabOrder = 3, .First = 1600, .Last = 3600, .ReaderName = "Year"},
    {.Bind = &TForm1::ListBox2, .Name = "ListBox2", .Bounds = {400, 24, 41, kListHeight},
     .TabOrder = 4, .First = 1, .Last = 12, .ReaderName = "Month"},
    {.Bind = &TForm1::Button2, .Name = "Button2", .Bounds = {464, 4, 49, 25}, .Text = "Hide",
     .TabOrder = 5},
    {.Bind = &TForm1::Button3, .Name = "Button3", .Bounds = {517, 4, 49, 25}, .Text = "Exit",
     .TabOrder = 6},
    {.Bind = &TForm1::Timer1, .Name = "Timer1", .Enabled = false, .Interval = 100},
    {.Bind = &TForm1::Traymoon, .Name = "Traymoon", .Text = assets::kTitle,
     .Asset = "icons/Vellomira.ico", .LeftPopup = true, .StartMinimized = true},
    {.Bind = IconHolders{}, .Name = "TrayIcon"},
    // The items belong to the menu made before them.
    {.Bind = &TForm1::PopupMenu1, .Name = "PopupMenu1"},
    {.Bind = &TForm1::Open1, .Name = "Open1", .Text = "Open"},
    {.Bind = &TForm1::N1, .Name = "N1", .Text = "-"},
    {.Bind = &TForm1::Close1, .Name = "Close1", .Text = "Exit"},
    {.Bind = &TForm1::Timer2, .Name = "Timer2", .Enabled = true, .Interval = 3600000},
    // Not in the layout: runs the hourly refresh also when the date changes between two
    // hours (midnight, the clock or time zone set, a wake from sleep).
    {.Bind = &TForm1::NewDay, .Name = "NewDay"},
};
// clang-format on

// The row of the control named `name`; a name the layout does not have does not compile
// where the answer is needed as a constant.
constexpr const Row& Find(std::string_view name) {
  for (const Row& row : kRows) {
    if (row.Name == name) {
      return row;
    }
  }
  throw std::out_of_range("no such control in the layout");
}

// Where moon picture N lies in the window's client area: its place in the panel, and
// the panel's in the window.
constexpr ui::TRect MoonPictureInWindow(int number) {
  const ui::TRect panel = Find("Panel1").Bounds;
  const ui::TRect picture = MoonPictureBounds(number);
  return {panel.Left + picture.Left, panel.Top + picture.Top, picture.Width, picture.Height};
}

// What the walk relies on: each name once (Find gives the first), menu items after a
// menu, the moon pictures after the panel that holds them.
constexpr bool WalkableInOrder() {
  bool menu = false;
  bool panel = false;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (kRows[j].Name == kRows[i].Name) {
        return false;
      }
    }
    menu = menu || std::holds_alternative<ui::TPopupMenu * TForm1::*>(kRows[i].Bind);
    panel = panel || std::holds_alternative<ui::TPanel * TForm1::*>(kRows[i].Bind);
    if ((std::holds_alternative<ui::TMenuItem * TForm1::*>(kRows[i].Bind) && !menu) ||
        (std::holds_alternative<MoonPictures>(kRows[i].Bind) && !panel)) {
      return false;
    }
  }
  return true;
}
static_assert(WalkableInOrder());

}  // namespace window::layout
