// TForm1: the main window. It owns every control and component of its layout, built
// as the layout is loaded when the window is made, and its eleven event handlers.
// The window's working state is the module state of ModuleState.h.
#pragma once

#include <array>

#include "TrayIcon.h"
#include "components.h"
#include "daychange.h"

namespace window {

class TForm1 final : public ui::TForm {
 public:
  // Builds the whole layout in the loading state, then runs FormCreate (through the
  // event dispatch, as OnCreate).
  explicit TForm1(ui::TComponent* owner);
  ~TForm1() override;

  // The event handlers, in their declared order.
  void Button1Click(ui::TComponent* Sender);  // the show-phase command
  void FormCreate(ui::TComponent* Sender);
  void Timer1Timer(ui::TComponent* Sender);  // one animation step
  void CalendarChange(ui::TComponent* Sender);
  void Open1Click(ui::TComponent* Sender);
  void Close1Click(ui::TComponent* Sender);
  void Timer2Timer(ui::TComponent* Sender);  // the hourly refresh: ShowToday
  void ListBox1Click(ui::TComponent* Sender);
  void ListBox2Click(ui::TComponent* Sender);
  void Button2Click(ui::TComponent* Sender);  // Hide
  void Button3Click(ui::TComponent* Sender);  // Exit

  // Returns the calendar and both lists to today, shows today's phase in the window and
  // puts it into the icon, open or hidden; an open window stays open. The hourly refresh,
  // and any other event that may have brought a new day.
  void ShowToday(ui::TComponent* Sender);

  // Two ranges, never mixed: a picture index (1..31, the lunar arithmetic's step) and an
  // artwork number (1..28, N of ImageN and TrayIconN); artwork::NumberOfIndex maps the
  // first to the second.
  // The holder whose icon stands for picture index 1..31, or null outside.
  TTrayIcon* TrayIconTable(int picture_index) const;
  // Picture N (ImageN) and the holder of icon N (TrayIconN) for artwork number N in
  // 1..28; null outside.
  ui::TImage* MoonPicture(int artwork_number) const;
  TTrayIcon* HolderOfIcon(int artwork_number) const;

  // The layout's components, in creation order.
  ui::TImage* Image29 = nullptr;
  ui::TLabel* Label1 = nullptr;
  ui::TLabel* Label2 = nullptr;
  ui::TLabel* Label3 = nullptr;
  ui::TLabel* Label4 = nullptr;
  ui::TLabel* Label5 = nullptr;
  ui::TLabel* Label6 = nullptr;
  ui::TLabel* Label7 = nullptr;
  ui::TLabel* Label8 = nullptr;
  ui::TLabel* newmoon = nullptr;
  ui::TLabel* firstq = nullptr;
  ui::TLabel* fullmoon = nullptr;
  ui::TLabel* lastq = nullptr;
  ui::TLabel* Label9 = nullptr;
  ui::TImage* firstimg = nullptr;
  ui::TImage* newimg = nullptr;
  ui::TImage* lastimg = nullptr;
  ui::TImage* fullimg = nullptr;
  ui::TLabel* Label12 = nullptr;
  ui::TLabel* Label14 = nullptr;
  ui::TLabel* Label10 = nullptr;
  ui::TButton* Button1 = nullptr;
  ui::TPanel* Panel1 = nullptr;
  // Inside Panel1, made in the order 24, 25, 26, 27, 28, 1 ... 23.
  ui::TImage* Image1 = nullptr;
  ui::TImage* Image2 = nullptr;
  ui::TImage* Image3 = nullptr;
  ui::TImage* Image4 = nullptr;
  ui::TImage* Image5 = nullptr;
  ui::TImage* Image6 = nullptr;
  ui::TImage* Image7 = nullptr;
  ui::TImage* Image8 = nullptr;
  ui::TImage* Image9 = nullptr;
  ui::TImage* Image10 = nullptr;
  ui::TImage* Image11 = nullptr;
  ui::TImage* Image12 = nullptr;
  ui::TImage* Image13 = nullptr;
  ui::TImage* Image14 = nullptr;
  ui::TImage* Image15 = nullptr;
  ui::TImage* Image16 = nullptr;
  ui::TImage* Image17 = nullptr;
  ui::TImage* Image18 = nullptr;
  ui::TImage* Image19 = nullptr;
  ui::TImage* Image20 = nullptr;
  ui::TImage* Image21 = nullptr;
  ui::TImage* Image22 = nullptr;
  ui::TImage* Image23 = nullptr;
  ui::TImage* Image24 = nullptr;
  ui::TImage* Image25 = nullptr;
  ui::TImage* Image26 = nullptr;
  ui::TImage* Image27 = nullptr;
  ui::TImage* Image28 = nullptr;
  ui::TCalendar* Calendar = nullptr;
  ui::TListBox* ListBox1 = nullptr;
  ui::TListBox* ListBox2 = nullptr;
  ui::TButton* Button2 = nullptr;
  ui::TButton* Button3 = nullptr;
  ui::TTimer* Timer1 = nullptr;
  TTrayIcon* Traymoon = nullptr;
  // The 28 holders, made in the order 25, 2, 1, 23 ... 3, 28, 27, 26, 24.
  TTrayIcon* TrayIcon1 = nullptr;
  TTrayIcon* TrayIcon2 = nullptr;
  TTrayIcon* TrayIcon3 = nullptr;
  TTrayIcon* TrayIcon4 = nullptr;
  TTrayIcon* TrayIcon5 = nullptr;
  TTrayIcon* TrayIcon6 = nullptr;
  TTrayIcon* TrayIcon7 = nullptr;
  TTrayIcon* TrayIcon8 = nullptr;
  TTrayIcon* TrayIcon9 = nullptr;
  TTrayIcon* TrayIcon10 = nullptr;
  TTrayIcon* TrayIcon11 = nullptr;
  TTrayIcon* TrayIcon12 = nullptr;
  TTrayIcon* TrayIcon13 = nullptr;
  TTrayIcon* TrayIcon14 = nullptr;
  TTrayIcon* TrayIcon15 = nullptr;
  TTrayIcon* TrayIcon16 = nullptr;
  TTrayIcon* TrayIcon17 = nullptr;
  TTrayIcon* TrayIcon18 = nullptr;
  TTrayIcon* TrayIcon19 = nullptr;
  TTrayIcon* TrayIcon20 = nullptr;
  TTrayIcon* TrayIcon21 = nullptr;
  TTrayIcon* TrayIcon22 = nullptr;
  TTrayIcon* TrayIcon23 = nullptr;
  TTrayIcon* TrayIcon24 = nullptr;
  TTrayIcon* TrayIcon25 = nullptr;
  TTrayIcon* TrayIcon26 = nullptr;
  TTrayIcon* TrayIcon27 = nullptr;
  TTrayIcon* TrayIcon28 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem* Open1 = nullptr;
  ui::TMenuItem* N1 = nullptr;
  ui::TMenuItem* Close1 = nullptr;
  ui::TTimer* Timer2 = nullptr;
  // Not in the layout: runs the hourly refresh also when the date changes between two
  // hours (midnight, the clock or time zone set, a wake from sleep).
  ui::TDayChange* NewDay = nullptr;

 private:
  void BuildLayout();
  void MakeForm();
  void NameForReaders();
  void BindHandlers();
  void MakeMoonPicture(int number);
  void MakeHolder(int number);

  void HideAllSlots();
  void SynchroniseLists();
  // The icon of picture index `index` into the notification area.
  void ShowInTray(int index);
  void TrayUpdate(int index);
  void HideAtAnimationEnd();
  void ShowDayError();

  // ImageN and TrayIconN by N, for the tables and the creation loops.
  static const std::array<ui::TImage * TForm1::*, 28> kPictureMembers;
  static const std::array<TTrayIcon * TForm1::*, 28> kHolderMembers;
};

}  // namespace window
