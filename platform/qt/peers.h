// The windows of the controls on Qt: the handle every peer is, the template of the
// windowed controls inside a form, and the makers of the peers that have files of their
// own (list_peer.cpp, calendar_peer.cpp).
#pragma once

#include <QPointer>
#include <QWidget>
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
std::unique_ptr<ui::backend::WindowPeer> MakeCalendarPeer(ui::TCalendar& calendar);

}  // namespace qtbackend
