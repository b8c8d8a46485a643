// TTrayIcon (unit TrayIcon): one icon with a tip in the desktop's notification area.
// It reports mouse activity on the icon as events, opens a popup menu from it, and hides
// the whole application from the desktop or brings it back.
//
//   Settings      Icon, IconVisible, Hint, ShowHint (setters with effects);
//                 PopupMenu, LeftPopup, StartMinimized, the five events (plain fields)
//   Requests      AddIcon, DeleteIcon, ModifyIcon, FillNotifyData
//   Messages      HandleIconMessage, KeyboardShiftState, PopupAtCursor
//   Application   ShowApplication, HideApplication
#pragma once

#include <memory>
#include <string>

#include "components.h"
#include "winapi.h"

class TTrayIcon : public ui::TComponent {
 public:
  // The message number of the notification area's mouse reports to the hidden window.
  static constexpr UINT IconCallbackMessage = 0x800;

  // Sends nothing to the notification area: IconVisible reads true, but the icon only
  // appears once the settings are loaded or IconVisible is written.
  explicit TTrayIcon(ui::TComponent* owner);
  // Takes the icon out of the notification area, then its hidden window goes away.
  ~TTrayIcon() override;

  // The picture. Writing copies `icon`; the notification area sees the new picture only
  // at the next add or modify request.
  ui::TIcon& Icon() { return icon_; }
  const ui::TIcon& Icon() const { return icon_; }
  void SetIcon(const ui::TIcon& icon);
  // The last requested presence: true adds, false deletes; the field takes the written
  // value whatever the notification area answered.
  bool IconVisible() const { return icon_visible_; }
  void SetIconVisible(bool visible);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show);
  // A longer text than the tip, for hosts that show one beside it (a StatusNotifierItem's
  // tooltip description) and for screen readers; the tip itself stays Hint. Sent at once,
  // whether or not the icon is in the area.
  const std::string& Description() const { return description_; }
  void SetDescription(std::string description);

  const NOTIFYICONDATAA& NotifyData() const { return notify_data_; }
  bool FirstRestore() const { return first_restore_; }
  bool LeftClickPending() const { return left_click_pending_; }

  // Each fills NotifyData and, unless that refuses, makes one request. An add that the
  // notification area refuses while the icon is not there is tried again from a timer,
  // after 1, 2, 4, 8 and 16 s and then every 30 s, until an add is accepted or the icon
  // deleted; after 60 s with no icon the application is brought within reach, its
  // windows minimised with a taskbar entry (an open window stays open, with an entry),
  // until an add is accepted: then the entry goes, and windows that the user left hidden
  // are hidden again.
  virtual void AddIcon();
  virtual void DeleteIcon();
  virtual void ModifyIcon();

  // Restores the owner window and the main form; the first call also shows the visible
  // windowed controls that the main form owns.
  void ShowApplication();
  // Hides the owner window and the main form; the icon stays. Brought within reach and
  // still without an icon, it minimises them instead.
  void HideApplication();

  // Whether the retries of a refused add are running, and whether they have brought the
  // application within reach.
  bool Retrying() const { return retry_timer_ && retry_timer_->Enabled(); }
  bool WithinReach() const { return within_reach_; }

  // Opens PopupMenu at the cursor and returns when it has closed. The menu runs its own
  // loop inside the handling of the press that opened it: the release of that press
  // arrives only after the menu has closed (a right click gives MouseDown, the menu, then
  // MouseUp), and timers tick while it is open. Nothing happens without a menu, with
  // its AutoPopup off, or when the cursor cannot be read.
  void PopupAtCursor();

  // The hidden window's messages: the icon's mouse codes, the end of the session, the
  // restart of the notification area, and the rest to DefWindowProcA.
  void HandleIconMessage(ui::TMessage& message);
  // Shift, Ctrl and Alt as the keyboard has them now; never a button flag.
  ui::TShiftState KeyboardShiftState() const;

 protected:
  // The after-loading notification: leaves the loading state, applies IconVisible and
  // then StartMinimized.
  void Loaded() override;
  void SettingsLoaded();
  // Whether a request may be sent; fills the icon handle and the tip.
  bool FillNotifyData();

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  virtual void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  virtual void MouseMove(ui::TShiftState shift, int x, int y);

 private:
  void HandleMouseCode(LPARAM code);
  void AddAccepted();
  void AddRefused();
  void RetryAdd();
  void StopRetries();
  void BringWithinReach();
  bool OutOfReach() const;

  // The hidden window; its handle is held in NotifyData alone. Declared first so that it
  // goes last, after the icon: every request of the component names this window.
  std::unique_ptr<ui::TMessageWindow> message_window_;

  // The fields, in their declared order.
  NOTIFYICONDATAA notify_data_{};
  ui::TIcon icon_;
  bool icon_visible_ = true;
  std::string hint_;
  bool show_hint_ = false;

 public:
  ui::TPopupMenu* PopupMenu = nullptr;  // not owned; must outlive this component
  bool LeftPopup = false;               // a left press opens the menu too
  ui::TNotifyEvent OnClick;
  ui::TNotifyEvent OnDblClick;
  ui::TMouseEvent OnMouseDown;
  ui::TMouseEvent OnMouseUp;
  ui::TMouseMoveEvent OnMouseMove;
  bool StartMinimized = false;  // hide the application once the settings are loaded

 private:
  bool first_restore_ = true;
  // A left press sets it and only the next left release clears it and reports the
  // click. A double-click arrives as press, release, double-click, release: the last
  // release has no press before it and must not give a second click. With LeftPopup
  // the menu runs inside the press, so the release, and with it the click, comes after
  // the menu has closed.
  bool left_click_pending_ = false;

  // The notification area's answers: whether it holds our icon, and the retries of a
  // refused add (made at the first refusal; stopped, never running, while the icon is in).
  bool icon_in_area_ = false;
  std::unique_ptr<ui::TTimer> retry_timer_;
  unsigned waited_ms_ = 0;
  bool within_reach_ = false;
  // The last of ShowApplication and HideApplication was ShowApplication: the user has the
  // window open.
  bool open_ = false;

  std::string description_;
};
