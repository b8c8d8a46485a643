// TPopupMenu and TMenuItem. Items are components of the form like any other; the menu
// lists them in order.
#pragma once

#include <string>
#include <vector>

#include "component.h"
#include "events.h"

namespace ui {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  std::string Caption;
  bool IsSeparator() const { return Caption == "-"; }
  TNotifyEvent OnClick;
  // The item was chosen: runs OnClick through the event dispatch.
  void Click();
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  void Add(TMenuItem& item) { items_.push_back(&item); }
  const std::vector<TMenuItem*>& Items() const { return items_; }

  bool AutoPopup = true;
  // The component that opened the menu last.
  TComponent* PopupComponent = nullptr;

  // Opens the menu at a screen point and returns when it has closed; a chosen item's
  // handler runs before this returns.
  void Popup(int x, int y);

 private:
  std::vector<TMenuItem*> items_;
};

}  // namespace ui
