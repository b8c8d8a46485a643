// The Win32 windows behind the components: the application's owner window, forms,
// panels, list boxes, buttons, the calendar, message windows and timers. Each class has
// one window procedure (HandleMessage) whose cases call named handlers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "accessible.h"
#include "backend.h"
#include "dpi.h"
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

inline RECT ToRect(const ui::TRect& r) {
  return {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
}

// Hands a WM_COMMAND from `child` to the peer of the control it belongs to, below `parent`.
void ReflectCommand(ui::TWinControl& parent, HWND child, UINT code);

// Brings a child window's place and visibility up to the control's.
void SyncChildWindow(HWND window, const ui::TControl& control);

// A child window of `control`'s parent at the control's place, with a control id and the
// control's font, both at the parent's display scale; `param` reaches the window
// procedure of our own classes.
HWND CreateChild(const char* window_class, DWORD style, DWORD ex_style, ui::TWinControl& control,
                 const char* text, void* param);

// Gives a child window the control's font at the window's display scale.
void SetChildFont(HWND window, const ui::TControl& control);

// The keyboard's focus ring around the focused child window of `window`, if it has one:
// a band outside the control, in the parent's own pixels, each pixel white over dark and
// black over light, so that it stands out from whatever picture lies around the control.
void PaintFocusRing(HDC dc, HWND window);
// The area of `child`'s ring in its parent's client coordinates.
RECT FocusRingArea(HWND child);
// The focus came to `control` or left it: its parent draws the ring anew.
void RepaintFocusRing(HWND control);

// Brings every child window below `parent` to the display scale it is on now: font,
// place, size and what each kind scales of its own.
void RescaleChildren(ui::TWinControl& parent);

// What every window peer holds: the window it owns. The window is destroyed with the
// peer, and the messages of its destruction no longer reach the peer's own members,
// which are gone by then.
class PeerWindow : public ui::backend::WindowPeer {
 public:
  ~PeerWindow() override;
  HWND Handle() const override { return window_.Get(); }
  void Invalidate(const ui::TRect& /*area*/) override {}
  // After the display scale changed: the window to its scaled place, redrawn.
  virtual void Rescale();

 protected:
  PeerWindow() = default;
  UniqueWindow window_;
};

class OwnerWindowPeer final : public PeerWindow {
 public:
  explicit OwnerWindowPeer(ui::TApplication& application);
  void Sync() override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  ui::TApplication& application_;
};

class FormPeer final : public PeerWindow, private AccessibleContent {
 public:
  explicit FormPeer(ui::TForm& form);
  void Sync() override;
  void Invalidate(const ui::TRect& area) override;
  void AccessibilityChanged(ui::TControl& control) override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  long Role() const override { return ROLE_SYSTEM_CLIENT; }
  std::string Description() const override { return form_.AccessibleDescription(); }
  std::vector<AccessibleItem> Items() const override;

  void OnPaint(HWND window);
  void OnCommand(WPARAM id, LPARAM child);
  LRESULT OnClose();
  void OnDpiChanged(const RECT& suggested);
  SIZE OuterSize(Scale scale) const;
  // The window's size to the client area at the scale of the monitor it is on.
  void FitToScale();
  LRESULT OnActivate(HWND window, WPARAM wparam, LPARAM lparam);
  bool RestoreFocus(HWND window);

  ui::TForm& form_;
  std::unique_ptr<AccessibleServer> accessible_;
  // The control that had the keyboard when the form was last left; it gets it back.
  HWND focus_ = nullptr;
  DWORD style_;
  DWORD ex_style_;
  std::string caption_;
  SIZE client_{};  // in the layout's units
};

class PanelPeer final : public PeerWindow, private AccessibleContent {
 public:
  explicit PanelPeer(ui::TPanel& panel);
  void Sync() override;
  void Invalidate(const ui::TRect& area) override;
  void AccessibilityChanged(ui::TControl& control) override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  // A named panel that holds pictures only is one picture for a reader (the photograph
  // whose pictures take turns); any other is a pane of its children.
  bool IsPicture() const;
  long Role() const override { return IsPicture() ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_PANE; }
  std::string Name() const override { return panel_.AccessibleName(); }
  std::string Description() const override { return panel_.AccessibleDescription(); }
  std::vector<AccessibleItem> Items() const override;

  void OnPaint(HWND window);

  ui::TPanel& panel_;
  std::unique_ptr<AccessibleServer> accessible_;
};

class ListBoxPeer final : public PeerWindow, public CommandTarget {
 public:
  explicit ListBoxPeer(ui::TListBox& list);
  void Sync() override;
  void Rescale() override;
  void OnCommand(UINT code) override;
  void AccessibilityChanged(ui::TControl& control) override;

 private:
  void SyncItems();
  void SetItemHeight();
  ui::TListBox& list_;
  unsigned items_revision_ = 0;  // of the items the window holds (a new one holds none)
  int selected_ = -1;            // as a reader was last told
  std::unique_ptr<ListAnnotation> annotation_;
};

class ButtonPeer final : public PeerWindow, public CommandTarget {
 public:
  explicit ButtonPeer(ui::TButton& button);
  void Sync() override;
  void OnCommand(UINT code) override;

 private:
  ui::TButton& button_;
  std::string caption_;
};

// The month grid: a row of day names over 7 x 6 day cells, drawn from TCalendar's grid
// model. It shows one month and never lets the user leave it.
// For a reader the grid is a table: the day names as column headers (children 1..7),
// then the days of the month (day d is child 7 + d), each named by its full date.
class CalendarPeer final : public PeerWindow, private AccessibleContent {
 public:
  explicit CalendarPeer(ui::TCalendar& calendar);
  void Sync() override;
  void AccessibilityChanged(ui::TControl& control) override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  long Role() const override { return ROLE_SYSTEM_TABLE; }
  std::string Name() const override;
  std::string Description() const override { return calendar_.AccessibleDescription(); }
  std::string Value() const override;
  long State() const override { return STATE_SYSTEM_FOCUSABLE; }
  std::vector<AccessibleItem> Items() const override;
  long FocusedChild() const override { return DayChild(calendar_.Day()); }
  long SelectedChild() const override { return DayChild(calendar_.Day()); }
  bool Select(long child) override;
  static long DayChild(int day) { return ui::TCalendar::kColumns + day; }

  void OnPaint(HWND window);
  void OnLeftButtonDown(LPARAM position);
  LRESULT OnKeyDown(WPARAM key);
  void OnFocusChange(bool focused);

  ui::TCalendar& calendar_;
  ui::CalendarDate told_;  // the date a reader was last told of
  std::unique_ptr<AccessibleServer> accessible_;
};

class MessageWindowPeer final : public ui::backend::MessageWindowPeer {
 public:
  explicit MessageWindowPeer(ui::TMessageWindow& window);
  ~MessageWindowPeer() override;
  HWND Handle() const override { return window_.Get(); }
  void ReceiveBroadcasts() override;
  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  ui::TMessageWindow& target_;
  bool top_level_ = false;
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
