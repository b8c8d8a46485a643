// The modal loops that the components open: the popup menu and the message box.
#include <string>

#include "context.h"
#include "handles.h"
#include "menus.h"

namespace ui::backend {

int RunPopupMenu(TPopupMenu& menu, int x, int y) {
  win32::UniqueMenu popup(CreatePopupMenu());
  if (!popup) {
    return -1;
  }
  const auto& items = menu.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const UINT_PTR id = i + 1;  // 0 is "nothing chosen"
    if (items[i]->IsSeparator()) {
      AppendMenuA(popup.Get(), MF_SEPARATOR, id, nullptr);
    } else {
      AppendMenuA(popup.Get(), MF_STRING, id, items[i]->Caption.c_str());
    }
  }
  HWND owner = win32::Context::Get().Window();
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      popup.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x,
      y, 0, owner, nullptr));
  // A posted message lets the owner leave the menu mode, so that the next press on the
  // icon opens the menu at once rather than closing the old one.
  PostMessageA(owner, WM_NULL, 0, 0);
  return chosen == 0 ? -1 : static_cast<int>(chosen - 1);
}

int RunMessageBox(std::string_view text, std::string_view caption, UINT flags) {
  const std::string body(text);
  const std::string title(caption);
  // Owned by the active window of the program, when it has one; in front of the desktop
  // also while the program is hidden in the notification area.
  return MessageBoxA(GetActiveWindow(), body.c_str(), title.c_str(), flags | MB_SETFOREGROUND);
}

}  // namespace ui::backend
