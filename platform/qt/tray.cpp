// The record store of the notification area and Shell_NotifyIconA on it.
#include "tray.h"

#include <cstring>

#include "backend.h"
#include "context.h"
#include "forms.h"
#include "menus.h"
#include "peers.h"
#include "taskbar.h"

namespace qtbackend::tray {

namespace {

// Only the fields flagged in uFlags replace what the record holds, while the view is handed the
// full picture and tip each time. A tip-only NIM_MODIFY therefore redraws with the old image, and
// NIF_ICON with a null hIcon clears both image lists.
void Apply(Record& record, const NOTIFYICONDATAA& data) {
  if ((data.uFlags & NIF_MESSAGE) != 0) {
    record.callback = data.uCallbackMessage;
  }
  if ((data.uFlags & NIF_ICON) != 0) {
    record.image = data.hIcon != nullptr ? data.hIcon->Image() : QImage();
    record.larger = data.hIcon != nullptr ? data.hIcon->Larger() : std::vector<QImage>();
  }
  if ((data.uFlags & NIF_TIP) != 0) {
    // 8-bit characters of the Windows code page; for the texts here Latin-1 is the same.
    record.tip = QString::fromLatin1(
        data.szTip, static_cast<qsizetype>(strnlen(data.szTip, sizeof data.szTip)));
  }
  record.view->Update(record.image, record.larger, record.tip);
}

}  // namespace

void DeliverMouseNow(Key key, UINT code) {
  Context::Get().Tray().Deliver(key, code);
}

// It is posted, so that a menu the handler opens runs its loop outside X event processing.
void DeliverMouse(Key key, UINT code) {
  // The key travels by value and is looked up only when the step runs, so a code for an icon
  // deleted meanwhile is dropped in Deliver.
  Post([key, code] { DeliverMouseNow(key, code); });
}

// The broadcast is posted while the taskbar policy hears at once, so the window entries follow
// before a component handles the message and adds its icon.
void AnnounceNewNotificationArea() {
  Post([] {
    const UINT message = RegisterWindowMessageA("TaskbarCreated");
    Context::Get().ForEachMessageWindow(
        [message](ui::TMessageWindow& w) { w.Deliver(message, 0, 0); });
  });
  Context::Get().Taskbar().NotificationAreaChanged();
}

void NotificationArea::Start() {
  if (started_) {
    return;
  }
  started_ = true;
  xembed_.Start();
  sni_.Start();
}

Record* NotificationArea::Find(Key key) {
  for (auto& r : records_) {
    if (r->key == key) {
      return r.get();
    }
  }
  return nullptr;
}

std::unique_ptr<IconView> NotificationArea::TakeSniView(Key key) {
  std::unique_ptr<IconView> view;
  // The view is moved out before its record is erased, so the caller keeps the item alive.
  std::erase_if(records_, [key, &view](std::unique_ptr<Record>& r) {
    if (r->key != key || r->deleting || r->route != Route::Sni) {
      return false;
    }
    view = std::move(r->view);
    return true;
  });
  return view;
}

void NotificationArea::DesktopChanged(bool new_manager) {
  const Route route = Preferred();
  // With no route left this clears the whole store, since no record is ever made with Route::None.
  const bool moved = std::erase_if(records_, [route](const std::unique_ptr<Record>& r) {
                       return r->route != route;
                     }) > 0;
  // A new manager can take over while the route stays XEmbed. Neither of the first two tests need
  // see that, hence the flag; it counts for nothing while Sni is preferred.
  const bool fresh = route != route_ || moved || (new_manager && route == Route::XEmbed);
  route_ = route;
  if (route != Route::None && fresh) {
    AnnounceNewNotificationArea();
  } else {
    Context::Get().Taskbar().NotificationAreaChanged();
  }
}

void NotificationArea::Deliver(Key key, UINT code) {
  Record* record = Find(key);
  HWND__* window = Lookup(key.Window);
  if (record == nullptr || record->deleting || window == nullptr ||
      window->MessageWindow() == nullptr) {
    return;
  }
  UsersInput input;  // the icon's clicks lead to the main form
  // A handler may open a menu whose loop delivers another icon's code before this call returns.
  // The outer key is put back afterwards, and the record is not touched again because the handler
  // may have deleted it.
  const std::optional<Key> outer = delivering_;
  delivering_ = key;
  window->MessageWindow()->Deliver(record->callback, key.Id, static_cast<LPARAM>(code));
  delivering_ = outer;
}

ui::TPopupMenu* NotificationArea::MenuOf(Key key) const {
  ui::TForm* form = ui::Application().MainForm();
  if (form == nullptr) {
    return nullptr;
  }
  std::vector<ui::TPopupMenu*> menus;
  for (ui::TComponent* component : form->Components()) {
    if (auto* menu = dynamic_cast<ui::TPopupMenu*>(component)) {
      menus.push_back(menu);
    }
  }
  for (const auto& [known, opened] : menus_) {
    if (known == key) {
      // Compared, never followed: the menu it names may have gone.
      for (ui::TPopupMenu* menu : menus) {
        if (menu == opened) {
          return menu;
        }
      }
    }
  }
  // Also reached when the remembered menu is gone. One popup menu on the form is then the answer;
  // with none or two the choice would be a guess, so the result is null.
  return menus.size() == 1 ? menus.front() : nullptr;
}

std::vector<MenuEntry> NotificationArea::MenuRows(Key key) const {
  // Separators keep their row, so an index into these rows is also an index into Items(), as
  // ChooseMenuRow expects.
  std::vector<MenuEntry> rows;
  if (const ui::TPopupMenu* menu = MenuOf(key)) {
    for (const ui::TMenuItem* item : menu->Items()) {
      rows.push_back({item->IsSeparator() ? QString() : QString::fromUtf8(item->Caption),
                      item->IsSeparator()});
    }
  }
  return rows;
}

void NotificationArea::ChooseMenuRow(Key key, int index) {
  Record* record = Find(key);
  ui::TPopupMenu* menu = MenuOf(key);
  // The host may choose from rows it read earlier, so the index is checked against the menu as it
  // is now; the negative test must come before the cast.
  if (record == nullptr || record->deleting || menu == nullptr || index < 0 ||
      index >= static_cast<int>(menu->Items().size())) {
    return;
  }
  ui::TMenuItem* item = menu->Items()[static_cast<std::size_t>(index)];
  if (!item->IsSeparator()) {
    // The user's choice, as a row chosen in our own popup.
    UsersInput input;
    item->Click();
  }
}

void NotificationArea::MenuOpening(ui::TPopupMenu& menu) {
  if (!delivering_) {
    return;
  }
  for (auto& [known, opened] : menus_) {
    // One entry is kept per icon, and the menu opened last overwrites it.
    if (known == *delivering_) {
      opened = &menu;
      return;
    }
  }
  menus_.emplace_back(*delivering_, &menu);
}

void NotificationArea::HostPress(Key key, UINT down, UINT up, QPoint at) {
  // Both codes go in one step: if the press opens a menu that runs its own loop, the release waits
  // until that loop ends. The point holds only during the press.
  Post([this, key, down, up, at] {
    popup_point_ = at;
    Deliver(key, down);
    popup_point_.reset();
    Deliver(key, up);
  });
}

void NotificationArea::FlushDeleted() {
  // A record revived by an add before this step is no longer marked and stays; a second posted
  // flush finds nothing to do.
  std::erase_if(records_, [](const std::unique_ptr<Record>& r) { return r->deleting; });
}

bool NotificationArea::Notify(DWORD message, const NOTIFYICONDATAA& data) {
  const Key key{data.hWnd, data.uID};
  Record* record = Find(key);
  switch (message) {
    case NIM_ADD:
      if (record != nullptr && !record->deleting) {
        return false;  // there is one already
      }
      // The view is kept too, and fields the new add does not flag retain their old values.
      if (record != nullptr) {
        // Deleted and added again within one event (a new picture): the slot stays.
        record->deleting = false;
      } else {
        if (!Present()) {
          return false;  // the components add again when a notification area appears
        }
        auto fresh = std::make_unique<Record>();
        fresh->key = key;
        fresh->route = Preferred();
        fresh->view = fresh->route == Route::XEmbed ? xembed_.MakeIcon(key) : sni_.MakeIcon(key);
        // Noted here so that a later DesktopChanged with the same route does not take it for a new
        // one and announce again.
        route_ = fresh->route;
        record = fresh.get();
        records_.push_back(std::move(fresh));
      }
      Apply(*record, data);
      return true;
    case NIM_MODIFY:
      if (record == nullptr || record->deleting) {
        return false;
      }
      Apply(*record, data);
      return true;
    case NIM_DELETE:
      if (record == nullptr || record->deleting) {
        return false;
      }
      // From here on the icon counts as absent for modify, delete and mouse codes, though its view
      // lives until the flush.
      record->deleting = true;
      Post([this] { FlushDeleted(); });
      if (EventLoopEnded()) {
        FlushDeleted();  // no loop will run the posted step
      }
      return true;
    default:
      return false;
  }
}

void NotificationArea::SetDescription(Key key, QString text) {
  bool known_key = false;
  for (auto& [known, description] : descriptions_) {
    if (known == key) {
      description = std::move(text);
      known_key = true;
      break;
    }
  }
  // The text is stored even when the icon has not been added yet, so it may be set before NIM_ADD.
  if (!known_key) {
    descriptions_.emplace_back(key, std::move(text));
  }
  if (Record* record = Find(key); record != nullptr && !record->deleting) {
    record->view->DescriptionChanged();
  }
}

QString NotificationArea::Description(Key key) const {
  for (const auto& [known, description] : descriptions_) {
    if (known == key) {
      return description;
    }
  }
  return {};
}

}  // namespace qtbackend::tray

namespace ui::backend {

void SetNotifyIconDescription(HWND window, UINT id, std::string_view text) {
  qtbackend::EnsureApplication();
  qtbackend::Context::Get().Tray().SetDescription(
      {window, id}, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace ui::backend

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  qtbackend::EnsureApplication();
  if (data == nullptr) {
    return 0;
  }
  return qtbackend::Context::Get().Tray().Notify(message, *data) ? 1 : 0;
}
