// The record store of the notification area and Shell_NotifyIconA on it.
#include "tray.h"

#include <cstring>

#include "backend.h"
#include "context.h"
#include "forms.h"
#include "menus.h"

namespace qtbackend::tray {

namespace {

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
  Record* record = Context::Get().Tray().Find(key);
  HWND__* window = Lookup(key.Window);
  if (record == nullptr || record->deleting || window == nullptr ||
      window->MessageWindow() == nullptr) {
    return;
  }
  UserInputScope input;
  window->MessageWindow()->Deliver(record->callback, key.Id, static_cast<LPARAM>(code));
}

// It is posted, so that a menu the handler opens runs its loop outside X event processing.
void DeliverMouse(Key key, UINT code) {
  Post([key, code] { DeliverMouseNow(key, code); });
}

void AnnounceNewNotificationArea() {
  Post([] {
    const UINT message = RegisterWindowMessageA("TaskbarCreated");
    Context::Get().ForEachMessageWindow(
        [message](ui::TMessageWindow& w) { w.Deliver(message, 0, 0); });
  });
  NotificationAreaChanged();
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

void NotificationArea::DesktopChanged(bool new_manager) {
  const Route route = Preferred();
  const bool moved = std::erase_if(records_, [route](const std::unique_ptr<Record>& r) {
                       return r->route != route;
                     }) > 0;
  const bool fresh = route != route_ || moved || (new_manager && route == Route::XEmbed);
  route_ = route;
  if (route != Route::None && fresh) {
    AnnounceNewNotificationArea();
  } else {
    NotificationAreaChanged();
  }
}

void NotificationArea::AskMenu(Key key, int chosen) {
  Post([this, key, chosen] {
    menu_request_ = MenuRequest{key, chosen};
    DeliverMouseNow(key, WM_RBUTTONDOWN);
    menu_request_.reset();  // a component without a menu leaves it unanswered
    DeliverMouseNow(key, WM_RBUTTONUP);
  });
}

std::optional<int> NotificationArea::AnswerMenu(const ui::TPopupMenu& menu) {
  if (!menu_request_) {
    return std::nullopt;
  }
  const MenuRequest request = *menu_request_;
  menu_request_.reset();
  if (Record* record = Find(request.key); record != nullptr && !record->deleting) {
    std::vector<MenuEntry> entries;
    for (const ui::TMenuItem* item : menu.Items()) {
      entries.push_back({item->IsSeparator() ? QString() : QString::fromUtf8(item->Caption),
                         item->IsSeparator()});
    }
    record->view->SetMenu(entries);
  }
  return request.chosen;
}

void NotificationArea::FlushDeleted() {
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
  for (auto& [known, description] : descriptions_) {
    if (known == key) {
      description = std::move(text);
      return;
    }
  }
  descriptions_.emplace_back(key, std::move(text));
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
