// The windows of the controls on Qt: the handle every peer is, the form and the owner
// window, the user's input in a form, the template of the windowed controls inside a
// form, and the makers of the peers that have files of their own (list_peer.cpp,
// calendar_peer.cpp).
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "accessible.h"
#include "backend.h"
#include "context.h"
#include "painting.h"

namespace qtbackend {

// Every window peer is its own handle: ShowWindow and the window-long calls reach it.
class Peer : public ui::backend::WindowPeer, public HWND__ {
 public:
  HWND Handle() const override { return const_cast<Peer*>(this); }
};

inline QWidget* ParentWidget(const ui::TControl& control) {
  ui::TWinControl* parent = control.Parent();
  if (parent == nullptr || parent->Peer() == nullptr) {
    return nullptr;
  }
  return static_cast<Peer*>(parent->Peer())->Widget();
}

// Whether the form that `widget` lies in has been on screen other than minimised. Until
// then its controls need neither fonts nor their text laid out, so that a program that
// starts hidden loads no fonts; the form syncs them all when it first opens.
bool FormOpened(const QWidget& widget);

inline void ApplyFont(QWidget& widget, const ui::TControl& control) {
  const QFont font = FontOf(control.Font());
  if (widget.font() != font) {
    widget.setFont(font);
  }
}

// ---- The form

// The form's top-level window: a title and a border, and none of the caption-bar buttons.
class FormWidget final : public QWidget {
 public:
  explicit FormWidget(ui::TForm& form);

  // The window is on screen other than minimised for the first time (FormOpened).
  bool Opened = false;
  std::function<void()> OnOpen;

  // Called when the user brings the window back from minimised through the window
  // manager (its taskbar entry, the overview): restored and activated after the window
  // manager had it iconic. One that will not minimise the window shows it instead, which
  // is not the user's doing.
  std::function<void()> OnUserRestore;
  // The program shows or minimises the window itself: what came before is not the user's.
  void ForgetRestore() {
    restored_ = false;
    iconic_ = false;
  }
  void Iconified() { iconic_ = true; }

  // The handler of the user's own input in this form is running (UsersInput).
  bool InUsersInput() const { return users_input_ > 0; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class UsersInput;
  void Open();

  ui::TForm& form_;
  bool restored_ = false;
  bool iconic_ = false;
  int users_input_ = 0;  // nested: a handler may run a modal loop with input of its own
};

// For as long as it lives, the handler of the user's own input (a click, a key, a close
// request) runs in a form: a hide of that form it asks for is the user's Hide, which
// without a notification area minimises, and not a timer's, which leaves the window
// (taskbar::HideMeans). The site that takes the input says so; nothing else does.
class UsersInput {
 public:
  // In the form that `widget` lies in.
  explicit UsersInput(QWidget& widget);
  // In the main form, which the notification area's icon and its menu lead to.
  UsersInput();
  ~UsersInput();
  UsersInput(const UsersInput&) = delete;
  UsersInput& operator=(const UsersInput&) = delete;

 private:
  // The form may go while its handler runs.
  QPointer<FormWidget> form_;
};

class FormPeer final : public Peer {
 public:
  explicit FormPeer(ui::TForm& form);
  ~FormPeer() override;

  QWidget* Widget() override { return &widget_; }
  void Sync() override;
  void Invalidate(const ui::TRect& area) override;
  void AccessibilityChanged(ui::TControl& control) override;
  bool ShowCommand(int command) override;

  // What the taskbar policy asks of a form (taskbar.h).
  // The notification area went for good while the window was hidden in it: put the
  // window where the taskbar leads back to it, as at a start-up without a tray.
  void BringWithinReach();
  // The window's taskbar entry as the policy says now.
  void UpdateTaskbarEntry();
  // The notification area is back: a window that was kept within reach only because it
  // was missing goes out of sight again, with no entry left, unless the user has it open.
  void BackInTray();

 private:
  void Open();
  void ShowMinimisedWithoutFocus();
  void FinishDeferredShow();
  static void SyncControls(const ui::TWinControl& parent);
  void PrepareShow();
  void ReleaseBackingStore();
  void PrepareNormalShow();
  void OrderTabs();

  ui::TForm& form_;
  FormWidget widget_;
  HICON icon_ = nullptr;
  bool shown_before_ = false;
  bool in_command_ = false;
  bool open_ = false;
  bool watching_iconic_ = false;
  // The first minimised show, held back until the tray shows the icon (see ShowCommand).
  bool show_deferred_ = false;
  QTimer show_deferred_limit_;
};

// The peer of the application's main form, if there is one.
FormPeer* MainFormPeer();

// ---- The owner window: never on screen here; it carries the program's extended style.

class OwnerPeer final : public Peer {
 public:
  void Sync() override {}
  void Invalidate(const ui::TRect& /*area*/) override {}
  bool ShowCommand(int command) override;

 private:
  bool visible_ = false;
};

// ---- Windowed controls inside a form

template <class W, class C>
class ChildPeer : public Peer {
 public:
  explicit ChildPeer(C& control)
      : control_(control), widget_(new W(control, ParentWidget(control))) {
    accessible::Tie(*widget_, control_);
  }
  ~ChildPeer() override { delete widget_.data(); }

  QWidget* Widget() override { return widget_.data(); }

  void Sync() override {
    const ui::TRect& b = control_.Bounds();
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
    if (FormOpened(*widget_)) {
      ApplyFont(*widget_, control_);
      widget_->Sync();
    }
    widget_->setVisible(control_.Visible());
  }
  void Invalidate(const ui::TRect& area) override {
    widget_->update(area.Left, area.Top, area.Width, area.Height);
  }
  void AccessibilityChanged(ui::TControl& control) override {
    accessible::Changed(*widget_, control_, control);
  }

  bool ShowCommand(int command) override {
    const bool was = widget_->isVisible();
    widget_->setVisible(command != SW_HIDE);
    return was;
  }

 protected:
  C& control_;
  // The parent widget deletes its children: never delete one twice.
  QPointer<W> widget_;
};

template <class W, class C>
std::unique_ptr<ui::backend::WindowPeer> MakeChild(C& control) {
  auto peer = std::make_unique<ChildPeer<W, C>>(control);
  peer->Sync();
  peer->AccessibilityChanged(control);  // the words the control was given before its window
  return peer;
}

std::unique_ptr<ui::backend::WindowPeer> MakeListPeer(ui::TListBox& list);
// A list peer's widget: its control's item descriptions changed; for a reader.
void ListDescriptionsChanged(QWidget& widget);
std::unique_ptr<ui::backend::WindowPeer> MakeCalendarPeer(ui::TCalendar& calendar);

}  // namespace qtbackend
