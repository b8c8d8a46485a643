// The main window's layout: every control and component in creation order with its
// place, size, text, font, settings and handler binding. All artwork is read here, once,
// from the assets built into the program; afterwards it is only shown or hidden.
#include <string>
#include <string_view>
#include <vector>

#include "ArtworkTable.h"
#include "TForm1.h"
#include "assets.h"
#include "calendar_rules.h"
#include "texts.h"

namespace window {

namespace {

// The creation orders of the moon pictures inside Panel1 and of the icon holders.
constexpr std::array<int, artwork::kArtworkCount> kPictureCreationOrder = {
    24, 25, 26, 27, 28, 1,  2,  3,  4,  5,  6,  7,  8,  9,
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr std::array<int, artwork::kArtworkCount> kHolderCreationOrder = {
    25, 2,  1,  23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
    12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  28, 27, 26, 24};

ui::TBitmap Bitmap(const std::string& asset) {
  return ui::TBitmap::FromBmp(assets::Get(asset));
}

void LoadIcon(ui::TIcon& icon, const std::string& asset) {
  icon.LoadFromIco(assets::Get(asset));
}

// Labels are white over the background picture, bold unless the layout says regular.
ui::TFont LabelFont(bool bold, int height = -11) {
  ui::TFont font;
  font.Height = height;
  font.Bold = bold;
  font.Color = ui::kWhite;
  return font;
}

// The stored properties of each kind of control, named where the layout gives them.
struct LabelSpec {
  const char* Name;
  ui::TRect Bounds;
  std::string_view Caption;
  const ui::TFont& Font;
};
struct ImageSpec {
  std::string Name;
  ui::TRect Bounds;
  std::string Asset;
  bool Stretch = false;
  bool AutoSize = false;
};
struct ButtonSpec {
  const char* Name;
  ui::TRect Bounds;
  const char* Caption;
  int TabOrder;
};
struct ListSpec {
  const char* Name;
  int Left;
  int Top;
  int Width;
  int First;  // the items are the numbers First..Last
  int Last;
  int TabOrder;
};

void Place(ui::TControl& control, const ui::TRect& b) {
  control.SetBounds(b.Left, b.Top, b.Width, b.Height);
}

ui::TLabel& MakeLabel(TForm1& form, const LabelSpec& layout) {
  auto& label = ui::Make<ui::TLabel>(form);
  label.Name = layout.Name;
  label.SetParent(&form);
  Place(label, layout.Bounds);
  label.SetFont(layout.Font);
  label.Transparent = true;
  label.AutoSize = true;
  label.SetCaption(std::string(layout.Caption));
  return label;
}

// A symbol or background picture drawn on the window itself, or a moon picture on the panel.
ui::TImage& MakeImage(TForm1& form, ui::TWinControl& parent, const ImageSpec& layout) {
  auto& image = ui::Make<ui::TImage>(form);
  image.Name = layout.Name;
  image.SetParent(&parent);
  Place(image, layout.Bounds);
  image.Stretch = layout.Stretch;
  image.AutoSize = layout.AutoSize;
  image.SetPicture(Bitmap(layout.Asset));
  return image;
}

ui::TButton& MakeButton(TForm1& form, const ButtonSpec& layout) {
  auto& button = ui::Make<ui::TButton>(form);
  button.Name = layout.Name;
  button.SetParent(&form);
  Place(button, layout.Bounds);
  button.SetCaption(layout.Caption);
  button.TabOrder = layout.TabOrder;
  return button;
}

ui::TListBox& MakeList(TForm1& form, const ListSpec& layout) {
  auto& list = ui::Make<ui::TListBox>(form);
  list.Name = layout.Name;
  list.SetParent(&form);
  list.SetBounds(layout.Left, layout.Top, layout.Width, 57);
  list.ItemHeight = 13;
  list.TabOrder = layout.TabOrder;
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(layout.Last - layout.First + 1));
  for (int v = layout.First; v <= layout.Last; ++v) {
    items.push_back(std::to_string(v));
  }
  list.SetItems(std::move(items));
  return list;
}

ui::TTimer& MakeTimer(TForm1& form, const char* name, bool enabled, unsigned interval) {
  auto& timer = ui::Make<ui::TTimer>(form);
  timer.Name = name;
  timer.SetEnabled(enabled);
  timer.SetInterval(interval);
  return timer;
}

ui::TMenuItem& MakeItem(TForm1& form, ui::TPopupMenu& menu, const char* name, const char* caption) {
  auto& item = ui::Make<ui::TMenuItem>(form);
  item.Name = name;
  item.Caption = caption;
  menu.Add(item);
  return item;
}

}  // namespace

const std::array<ui::TImage * TForm1::*, 28> TForm1::kPictureMembers = {
    &TForm1::Image1,  &TForm1::Image2,  &TForm1::Image3,  &TForm1::Image4,  &TForm1::Image5,
    &TForm1::Image6,  &TForm1::Image7,  &TForm1::Image8,  &TForm1::Image9,  &TForm1::Image10,
    &TForm1::Image11, &TForm1::Image12, &TForm1::Image13, &TForm1::Image14, &TForm1::Image15,
    &TForm1::Image16, &TForm1::Image17, &TForm1::Image18, &TForm1::Image19, &TForm1::Image20,
    &TForm1::Image21, &TForm1::Image22, &TForm1::Image23, &TForm1::Image24, &TForm1::Image25,
    &TForm1::Image26, &TForm1::Image27, &TForm1::Image28};

const std::array<TTrayIcon * TForm1::*, 28> TForm1::kHolderMembers = {
    &TForm1::TrayIcon1,  &TForm1::TrayIcon2,  &TForm1::TrayIcon3,  &TForm1::TrayIcon4,
    &TForm1::TrayIcon5,  &TForm1::TrayIcon6,  &TForm1::TrayIcon7,  &TForm1::TrayIcon8,
    &TForm1::TrayIcon9,  &TForm1::TrayIcon10, &TForm1::TrayIcon11, &TForm1::TrayIcon12,
    &TForm1::TrayIcon13, &TForm1::TrayIcon14, &TForm1::TrayIcon15, &TForm1::TrayIcon16,
    &TForm1::TrayIcon17, &TForm1::TrayIcon18, &TForm1::TrayIcon19, &TForm1::TrayIcon20,
    &TForm1::TrayIcon21, &TForm1::TrayIcon22, &TForm1::TrayIcon23, &TForm1::TrayIcon24,
    &TForm1::TrayIcon25, &TForm1::TrayIcon26, &TForm1::TrayIcon27, &TForm1::TrayIcon28};

TForm1::TForm1(ui::TComponent* owner) : ui::TForm(owner) {
  LoadLayout([this] { BuildLayout(); });
}

ui::TImage* TForm1::MoonPicture(int artwork_number) const {
  return artwork_number >= 1 && artwork_number <= artwork::kArtworkCount
             ? this->*kPictureMembers[artwork_number - 1]
             : nullptr;
}

TTrayIcon* TForm1::HolderOfIcon(int artwork_number) const {
  return artwork_number >= 1 && artwork_number <= artwork::kArtworkCount
             ? this->*kHolderMembers[artwork_number - 1]
             : nullptr;
}

TTrayIcon* TForm1::TrayIconTable(int picture_index) const {
  return HolderOfIcon(artwork::NumberOfIndex(picture_index));
}

void TForm1::MakeMoonPicture(int number) {
  const std::string name = "Image" + std::to_string(number);
  // Image28's stored top is 2, the others' 5; all 28 share the panel's square.
  const int top = number == 28 ? 2 : 5;
  this->*kPictureMembers[number - 1] = &MakeImage(*this, *Panel1,
                                                  {.Name = name,
                                                   .Bounds = {5, top, 300, 300},
                                                   .Asset = "moon/" + name + ".bmp",
                                                   .AutoSize = true});
}

void TForm1::MakeHolder(int number) {
  auto& holder = ui::Make<TTrayIcon>(*this);
  holder.Name = "TrayIcon" + std::to_string(number);
  holder.SetShowHint(false);
  // The sized icon: its first image is the layout's 16-pixel one; the others serve
  // hosts that show icons larger and the notification area of a scaled display.
  holder.Icon().LoadFromIco(assets::SizedTrayIcon(number));
  holder.SetIconVisible(false);
  this->*kHolderMembers[number - 1] = &holder;
}

void TForm1::BuildLayout() {
  // The window's own properties.
  Name = "Form1";
  SetBounds(296, 172, 570, 364);  // the stored place; the first show centres the window
  Caption = assets::kTitle;
  ClientWidth = 570;
  ClientHeight = 364;
  Sizeable = false;
  BorderIcons = false;
  WindowState = ui::TWindowState::Minimized;
  CenterOnFirstShow = true;
  SetVisible(true);
  LoadIcon(Icon, "icons/Vellomira.ico");
  SetFont(ui::TFont{});  // "MS Sans Serif", 8 point, regular, window-text colour

  Image29 = &MakeImage(
      *this, *this,
      {.Name = "Image29", .Bounds = {0, 0, 570, 364}, .Asset = "background.bmp", .Stretch = true});

  const ui::TFont bold = LabelFont(true);
  const ui::TFont regular = LabelFont(false);
  Label1 = &MakeLabel(*this, {"Label1", {328, 8, 31, 13}, "Year:", bold});
  Label2 = &MakeLabel(*this, {"Label2", {400, 8, 40, 13}, "Month:", bold});
  Label3 = &MakeLabel(*this, {"Label3", {8, 344, 392, 13}, assets::kContactLine, bold});
  Label4 = &MakeLabel(*this, {"Label4", {328, 83, 27, 13}, "Day:", bold});
  Label5 = &MakeLabel(*this, {"Label5", {360, 224, 64, 13}, "New moon:", bold});
  Label6 = &MakeLabel(*this, {"Label6", {360, 256, 73, 13}, "First quarter:", bold});
  Label7 = &MakeLabel(*this, {"Label7", {360, 288, 59, 13}, "Full moon:", bold});
  Label8 = &MakeLabel(*this, {"Label8", {360, 320, 73, 13}, "Last quarter:", bold});
  newmoon = &MakeLabel(*this, {"newmoon", {432, 224, 54, 13}, "newmoon", bold});
  firstq = &MakeLabel(*this, {"firstq", {432, 256, 29, 13}, "firstq", bold});
  fullmoon = &MakeLabel(*this, {"fullmoon", {432, 288, 48, 13}, "fullmoon", bold});
  lastq = &MakeLabel(*this, {"lastq", {432, 320, 28, 13}, "lastq", bold});
  Label9 = &MakeLabel(*this, {"Label9", {451, 37, 102, 29}, "+/- 1 day", LabelFont(true, -24)});

  firstimg = &MakeImage(*this, *this,
                        {.Name = "firstimg",
                         .Bounds = {328, 247, 30, 30},
                         .Asset = "firstimg.bmp",
                         .AutoSize = true});
  newimg = &MakeImage(
      *this, *this,
      {.Name = "newimg", .Bounds = {328, 215, 30, 30}, .Asset = "newimg.bmp", .AutoSize = true});
  lastimg = &MakeImage(
      *this, *this,
      {.Name = "lastimg", .Bounds = {328, 311, 30, 30}, .Asset = "lastimg.bmp", .AutoSize = true});
  fullimg = &MakeImage(
      *this, *this,
      {.Name = "fullimg", .Bounds = {328, 279, 30, 30}, .Asset = "fullimg.bmp", .AutoSize = true});

  Label12 = &MakeLabel(
      *this, {"Label12", {380, 83, 178, 13}, "You can change year, month and day", regular});
  Label14 = &MakeLabel(*this, {"Label14", {420, 344, 139, 13}, assets::kImageCredit, regular});
  Label10 = &MakeLabel(*this, {"Label10", {8, 327, 305, 13}, assets::kNameAndVersion, bold});
  // The symbols stand beside their phase's caption; the background says nothing and
  // has no name.
  newimg->SetAccessibleName("New moon symbol");
  firstimg->SetAccessibleName("First quarter symbol");
  fullimg->SetAccessibleName("Full moon symbol");
  lastimg->SetAccessibleName("Last quarter symbol");

  Button1 = &MakeButton(*this, {"Button1", {152, 288, 201, 25}, "", 0});
  ui::TFont button_font;
  button_font.Bold = true;
  Button1->SetFont(button_font);
  Button1->SetVisible(false);

  Panel1 = &ui::Make<ui::TPanel>(*this);
  Panel1->Name = "Panel1";
  Panel1->SetParent(this);
  Panel1->SetBounds(8, 8, 313, 310);
  Panel1->Color = ui::kBlack;
  Panel1->BevelInner = ui::TBevelCut::Lowered;
  Panel1->BevelOuter = ui::TBevelCut::Raised;
  Panel1->TabOrder = 1;
  for (int number : kPictureCreationOrder) {
    MakeMoonPicture(number);
  }
  // For a reader the panel is the photograph: one picture, named by the phase it shows
  // once each walk ends (Timer1Timer).
  Panel1->SetAccessibleName("Moon photograph");
  Panel1->SetAccessibleDescription("The moon's phase on the date chosen");

  Calendar = &ui::Make<ui::TCalendar>(*this);
  Calendar->Name = "Calendar";
  Calendar->SetParent(this);
  Calendar->SetBounds(328, 98, 233, 113);
  Calendar->StartOfWeek = 0;
  Calendar->TabOrder = 2;

  ListBox1 = &MakeList(*this, {"ListBox1", 328, 24, 57, 1600, 3600, 3});
  ListBox2 = &MakeList(*this, {"ListBox2", 400, 24, 41, 1, 12, 4});

  Button2 = &MakeButton(*this, {"Button2", {464, 4, 49, 25}, "Hide", 5});
  Button3 = &MakeButton(*this, {"Button3", {517, 4, 49, 25}, "Exit", 6});
  NameForReaders();

  Timer1 = &MakeTimer(*this, "Timer1", false, 100);

  Traymoon = &ui::Make<TTrayIcon>(*this);
  Traymoon->Name = "Traymoon";
  Traymoon->SetHint(assets::kTitle);
  Traymoon->SetShowHint(true);
  LoadIcon(Traymoon->Icon(), "icons/Vellomira.ico");
  Traymoon->SetIconVisible(true);
  Traymoon->LeftPopup = true;
  Traymoon->StartMinimized = true;

  for (int number : kHolderCreationOrder) {
    MakeHolder(number);
  }

  PopupMenu1 = &ui::Make<ui::TPopupMenu>(*this);
  PopupMenu1->Name = "PopupMenu1";
  Open1 = &MakeItem(*this, *PopupMenu1, "Open1", "Open");
  N1 = &MakeItem(*this, *PopupMenu1, "N1", "-");
  Close1 = &MakeItem(*this, *PopupMenu1, "Close1", "Exit");
  // Traymoon's reference to the menu is resolved once the menu has been read.
  Traymoon->PopupMenu = PopupMenu1;

  Timer2 = &MakeTimer(*this, "Timer2", true, 3600000);
  NewDay = &ui::Make<ui::TDayChange>(*this);
  NewDay->Name = "NewDay";

  BindHandlers();
}

// What a reader is told beyond what the controls show: the lists and the calendar by
// the captions beside them, the months by name, each caption tied to what it names.
void TForm1::NameForReaders() {
  ListBox1->SetAccessibleName("Year");
  ListBox2->SetAccessibleName("Month");
  std::vector<std::string> months;
  for (int month = 1; month <= 12; ++month) {
    months.emplace_back(calendar_rules::MonthName(month));
  }
  ListBox2->SetItemDescriptions(std::move(months));
  Calendar->SetAccessibleName("Day");
  Label1->FocusControl = ListBox1;
  Label2->FocusControl = ListBox2;
  Label4->FocusControl = Calendar;
  Label5->FocusControl = newmoon;
  Label6->FocusControl = firstq;
  Label7->FocusControl = fullmoon;
  Label8->FocusControl = lastq;
}

// Every handler of the window in one place, bound once the layout is read.
void TForm1::BindHandlers() {
  const auto bind = [this](void (TForm1::*handler)(ui::TComponent*)) {
    return [this, handler](ui::TComponent* sender) { (this->*handler)(sender); };
  };
  OnCreate = bind(&TForm1::FormCreate);
  // A window manager that draws a close button anyway gets the Hide command: the
  // window has no close button of its own, and Exit is the only way to end the program.
  OnCloseRequest = bind(&TForm1::Button2Click);
  // Escape leaves the window as Hide does.
  OnCancel = bind(&TForm1::Button2Click);
  Button1->OnClick = bind(&TForm1::Button1Click);
  Calendar->OnChange = bind(&TForm1::CalendarChange);
  ListBox1->OnClick = bind(&TForm1::ListBox1Click);
  ListBox2->OnClick = bind(&TForm1::ListBox2Click);
  Button2->OnClick = bind(&TForm1::Button2Click);
  Button3->OnClick = bind(&TForm1::Button3Click);
  Timer1->OnTimer = bind(&TForm1::Timer1Timer);
  Open1->OnClick = bind(&TForm1::Open1Click);
  Close1->OnClick = bind(&TForm1::Close1Click);
  Timer2->OnTimer = bind(&TForm1::Timer2Timer);
  // A new day, a clock set or a wake from sleep runs the same refresh as the hour.
  NewDay->OnDayChange = bind(&TForm1::Timer2Timer);
}

}  // namespace window
