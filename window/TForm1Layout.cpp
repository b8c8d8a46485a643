// The main window's layout built from its table (TForm1Layout.h): every control and
// component in creation order with its place, size, text, font, settings and handler
// binding. All artwork is read here, once, from the assets built into the program;
// afterwards it is only shown or hidden.
#include "TForm1Layout.h"

#include <string>
#include <vector>

#include "ArtworkTable.h"
#include "TForm1.h"
#include "assets.h"
#include "calendar_rules.h"
#include "texts.h"

namespace window {

namespace {

using layout::Row;

ui::TBitmap Bitmap(std::string_view asset) {
  return ui::TBitmap::FromBmp(assets::Get(std::string(asset)));
}

void LoadIcon(ui::TIcon& icon, std::string_view asset) {
  icon.LoadFromIco(assets::Get(std::string(asset)));
}

ui::TFont FontOf(layout::FontChoice choice) {
  ui::TFont font;
  switch (choice) {
    case layout::FontChoice::Inherited:
      break;
    case layout::FontChoice::LabelBold:
    case layout::FontChoice::LabelRegular:
    case layout::FontChoice::LabelLarge:
      font.Height = choice == layout::FontChoice::LabelLarge ? -24 : -11;
      font.Bold = choice != layout::FontChoice::LabelRegular;
      font.Color = ui::kWhite;
      break;
    case layout::FontChoice::Bold:
      font.Bold = true;
      break;
  }
  return font;
}

void Place(ui::TControl& control, const ui::TRect& b) {
  control.SetBounds(b.Left, b.Top, b.Width, b.Height);
}

// A row's control or component, owned by the form, with the row's name.
template <class T>
T& Made(TForm1& form, T* TForm1::*member, const Row& row) {
  auto& made = ui::Make<T>(form);
  made.Name = std::string(row.Name);
  form.*member = &made;
  return made;
}

// The reader's words for a control, where the row gives them.
void NameForReader(ui::TControl& control, const Row& row) {
  if (!row.ReaderName.empty()) {
    control.SetAccessibleName(std::string(row.ReaderName));
  }
  if (!row.ReaderDescription.empty()) {
    control.SetAccessibleDescription(std::string(row.ReaderDescription));
  }
}

// A symbol or background picture drawn on the window itself, or a moon picture on the panel.
ui::TImage& MakeImage(TForm1& form, ui::TImage* TForm1::*member, ui::TWinControl& parent,
                      const Row& row) {
  auto& image = Made(form, member, row);
  image.SetParent(&parent);
  Place(image, row.Bounds);
  image.Stretch = row.Stretch;
  image.AutoSize = row.AutoSize;
  image.SetPicture(Bitmap(row.Asset));
  NameForReader(image, row);
  return image;
}

// Labels are transparent over the background picture and as wide as their caption.
void MakeLabel(TForm1& form, ui::TLabel* TForm1::*member, const Row& row) {
  auto& label = Made(form, member, row);
  label.SetParent(&form);
  Place(label, row.Bounds);
  label.SetFont(FontOf(row.Font));
  label.Transparent = true;
  label.AutoSize = true;
  label.SetCaption(std::string(row.Text));
}

void MakeButton(TForm1& form, ui::TButton* TForm1::*member, const Row& row) {
  auto& button = Made(form, member, row);
  button.SetParent(&form);
  Place(button, row.Bounds);
  button.SetCaption(std::string(row.Text));
  button.TabOrder = row.TabOrder;
  if (row.Font != layout::FontChoice::Inherited) {
    button.SetFont(FontOf(row.Font));
  }
  button.SetVisible(row.Visible);
}

// The panel is the moon pictures' black frame, raised outside and lowered inside.
void MakePanel(TForm1& form, ui::TPanel* TForm1::*member, const Row& row) {
  auto& panel = Made(form, member, row);
  panel.SetParent(&form);
  Place(panel, row.Bounds);
  panel.Color = ui::kBlack;
  panel.BevelInner = ui::TBevelCut::Lowered;
  panel.BevelOuter = ui::TBevelCut::Raised;
  panel.TabOrder = row.TabOrder;
  NameForReader(panel, row);
}

void MakeCalendar(TForm1& form, ui::TCalendar* TForm1::*member, const Row& row) {
  auto& calendar = Made(form, member, row);
  calendar.SetParent(&form);
  Place(calendar, row.Bounds);
  calendar.StartOfWeek = row.StartOfWeek;
  calendar.TabOrder = row.TabOrder;
  NameForReader(calendar, row);
}

void MakeList(TForm1& form, ui::TListBox* TForm1::*member, const Row& row) {
  auto& list = Made(form, member, row);
  list.SetParent(&form);
  Place(list, row.Bounds);
  list.ItemHeight = layout::kListItemHeight;
  list.TabOrder = row.TabOrder;
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(row.Last - row.First + 1));
  for (int v = row.First; v <= row.Last; ++v) {
    items.push_back(std::to_string(v));
  }
  list.SetItems(std::move(items));
  NameForReader(list, row);
}

void MakeTimer(TForm1& form, ui::TTimer* TForm1::*member, const Row& row) {
  auto& timer = Made(form, member, row);
  timer.SetEnabled(row.Enabled);
  timer.SetInterval(row.Interval);
}

template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

void MakeTrayIcon(TForm1& form, TTrayIcon* TForm1::*member, const Row& row) {
  auto& icon = Made(form, member, row);
  icon.SetHint(std::string(row.Text));
  icon.SetShowHint(true);
  LoadIcon(icon.Icon(), row.Asset);
  icon.SetIconVisible(true);
  icon.LeftPopup = row.LeftPopup;
  icon.StartMinimized = row.StartMinimized;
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
  const std::string asset = "moon/" + name + ".bmp";
  MakeImage(*this, kPictureMembers[number - 1], *Panel1,
            {.Bind = kPictureMembers[number - 1],
             .Name = name,
             .Bounds = layout::MoonPictureBounds(number),
             .Asset = asset,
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

void TForm1::MakeForm() {
  Name = std::string(layout::kForm.Name);
  const ui::TRect& b = layout::kForm.Bounds;
  SetBounds(b.Left, b.Top, b.Width, b.Height);
  Caption = assets::kTitle;
  ClientWidth = layout::kForm.ClientWidth;
  ClientHeight = layout::kForm.ClientHeight;
  Sizeable = false;
  BorderIcons = false;
  WindowState = ui::TWindowState::Minimized;
  CenterOnFirstShow = true;
  SetVisible(true);
  LoadIcon(Icon, layout::kForm.Icon);
  SetFont(FontOf(layout::FontChoice::Inherited));
}

void TForm1::BuildLayout() {
  MakeForm();
  // Menu items join the menu made before them, as they stand in the table.
  ui::TPopupMenu* menu = nullptr;
  for (const Row& row : layout::kRows) {
    std::visit(Overloaded{
                   [&](ui::TImage* TForm1::*m) { MakeImage(*this, m, *this, row); },
                   [&](ui::TLabel* TForm1::*m) { MakeLabel(*this, m, row); },
                   [&](ui::TButton* TForm1::*m) { MakeButton(*this, m, row); },
                   [&](ui::TPanel* TForm1::*m) { MakePanel(*this, m, row); },
                   [&](ui::TCalendar* TForm1::*m) { MakeCalendar(*this, m, row); },
                   [&](ui::TListBox* TForm1::*m) { MakeList(*this, m, row); },
                   [&](ui::TTimer* TForm1::*m) { MakeTimer(*this, m, row); },
                   [&](TTrayIcon* TForm1::*m) { MakeTrayIcon(*this, m, row); },
                   [&](ui::TPopupMenu* TForm1::*m) { menu = &Made(*this, m, row); },
                   [&](ui::TMenuItem* TForm1::*m) {
                     auto& item = Made(*this, m, row);
                     item.Caption = std::string(row.Text);
                     menu->Add(item);
                   },
                   [&](ui::TDayChange* TForm1::*m) { Made(*this, m, row); },
                   [&](layout::MoonPictures) {
                     for (int number : layout::kPictureCreationOrder) {
                       MakeMoonPicture(number);
                     }
                   },
                   [&](layout::IconHolders) {
                     for (int number : layout::kHolderCreationOrder) {
                       MakeHolder(number);
                     }
                   },
               },
               row.Bind);
  }
  // The references between components are resolved once all of them have been read.
  Traymoon->PopupMenu = PopupMenu1;
  NameForReaders();
  BindHandlers();
}

// What a reader is told beyond what the controls show and the table names: the months
// by name, each caption tied to what it names.
void TForm1::NameForReaders() {
  std::vector<std::string> months;
  for (int month = 1; month <= 12; ++month) {
    months.emplace_back(calendar_rules::MonthName(month));
  }
  ListBox2->SetItemDescriptions(std::move(months));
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
