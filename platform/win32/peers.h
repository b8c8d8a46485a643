// The Win32 windows behind the components: the application's owner window, forms,
// panels, list boxes, buttons, the calendar, message windows and timers. Each class has
// one window procedure (HandleMessage) whose cases call named handlers.
#pragma once

#include <string>
#include <vector>

#include "backend.h"
#include "handles.h"
#include "winapi.h"

namespace win32 {

// A child control that the system draws and that tells its parent of the user's input
// through WM_COMMAND.
class CommandTarget {
 public:
  virtual void OnCommand(UINT code) = 0;

 protected:
  ~CommandTarget() = default;
};

// Hands a WM_COMMAND from `child` to the peer of the control it belongs to, below `parent`.
void ReflectCommand(ui::TWinControl& parent, HWND child, UINT code);

// Brings a child window's place and visibility up to the control's.
void SyncChildWindow(HWND window, const ui::TControl& control);

class OwnerWindowPeer final : public ui::backend::WindowPeer {
 public:
  explicit OwnerWindowPeer(ui::TApplication& application);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect&) override {}
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  ui::TApplication& application_;
  UniqueWindow window_;
};

class FormPeer final : public ui::backend::WindowPeer {
 public:
  explicit FormPeer(ui::TForm& form);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect& area) override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  void OnPaint(HWND window);
  void OnCommand(LPARAM child, UINT code);
  LRESULT OnClose();
  SIZE OuterSize() const;

  ui::TForm& form_;
  DWORD style_;
  DWORD ex_style_;
  std::string caption_;
  SIZE client_{};
  UniqueWindow window_;
};

class PanelPeer final : public ui::backend::WindowPeer {
 public:
  explicit PanelPeer(ui::TPanel& panel);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect& area) override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  void OnPaint(HWND window);

  ui::TPanel& panel_;
  UniqueWindow window_;
};

class ListBoxPeer final : public ui::backend::WindowPeer, public CommandTarget {
 public:
  explicit ListBoxPeer(ui::TListBox& list);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect&) override {}
  void OnCommand(UINT code) override;

 private:
  void SyncItems();
  ui::TListBox& list_;
  std::vector<std::string> items_;  // as the window holds them
  UniqueWindow window_;
};

class ButtonPeer final : public ui::backend::WindowPeer, public CommandTarget {
 public:
  explicit ButtonPeer(ui::TButton& button);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect&) override {}
  void OnCommand(UINT code) override;

 private:
  ui::TButton& button_;
  std::string caption_;
  UniqueWindow window_;
};

// The month grid: a row of day names over 7 x 6 day cells, drawn from TCalendar's grid
// model. It shows one month and never lets the user leave it.
class CalendarPeer final : public ui::backend::WindowPeer {
 public:
  explicit CalendarPeer(ui::TCalendar& calendar);
  HWND Handle() const override { return window_.Get(); }
  void Sync() override;
  void Invalidate(const ui::TRect&) override {}
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

  // Where the grid lies in a client area of `width` x `height`: the day-name row on
  // top, then six rows of cells.
  struct Grid {
    int HeaderHeight;
    int RowHeight;
    int Width;
    RECT Cell(int row, int column) const;
    // The cell at a client point; false above the cells or outside.
    bool HitTest(POINT point, int& row, int& column) const;
  };
  static Grid GridFor(int width, int height);

 private:
  void OnPaint(HWND window);
  void OnLeftButtonDown(LPARAM position);
  LRESULT OnKeyDown(WPARAM key);
  void OnFocusChange();

  ui::TCalendar& calendar_;
  UniqueWindow window_;
};

class MessageWindowPeer final : public ui::backend::MessageWindowPeer {
 public:
  explicit MessageWindowPeer(ui::TMessageWindow& window);
  ~MessageWindowPeer() override;
  HWND Handle() const override { return window_.Get(); }
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  ui::TMessageWindow& target_;
  // Off while the window is being made and destroyed: the component is not ready for
  // those messages (its handler reads the handle that CreateWindowExA has not returned yet).
  bool delivering_ = false;
  UniqueWindow window_;
};

class TimerPeer final : public ui::backend::TimerPeer {
 public:
  explicit TimerPeer(ui::TTimer& timer);
  ~TimerPeer() override;
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;
  void Start(unsigned milliseconds) override;
  void Stop() override;
  void Tick() { timer_.Tick(); }

 private:
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }
  ui::TTimer& timer_;
  bool running_ = false;
};

}  // namespace win32
