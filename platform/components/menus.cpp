/*
 * Opens the menu modally through the backend, which answers with an item index or a negative
 * number, and clicks the item at that index unless it is a separator.
 */
#include "menus.h"

#include "backend.h"

namespace ui {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

void TMenuItem::Click() {
  RaiseEvent(OnClick, this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  const int chosen = backend::RunPopupMenu(*this, x, y);
  if (chosen < 0 || chosen >= static_cast<int>(items_.size())) {
    return;
  }
  TMenuItem* item = items_[static_cast<std::size_t>(chosen)];
  if (!item->IsSeparator()) {
    item->Click();
  }
}

}  // namespace ui
