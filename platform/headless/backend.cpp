// backend.h and the Windows-named calls of winapi.h, in memory.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "backend.h"
#include "world.h"

namespace headless {

namespace {

Environment::World& W() {
  return Backend::World();
}

// A peer that outlives its environment would touch freed state: say so and stop.
Environment::World* WorldIfAlive(const char* what) {
  if (CurrentOrNull() == nullptr) {
    std::fprintf(stderr, "headless: %s outlived its Environment\n", what);
    std::abort();
  }
  return &W();
}

// Stores a copy of the record under a fresh handle. The handle is a number dressed as a pointer:
// it is a key into the windows map and must not be dereferenced.
HWND AddWindow(WindowRecord record) {
  HWND handle = reinterpret_cast<HWND>(W().NewHandle());
  W().windows.emplace(handle, record);
  return handle;
}

// Ties one entry of the windows map to the peer's lifetime: the constructor adds it and the
// destructor erases it. The other methods look it up with at(), which throws if the entry is gone.
class WindowPeerImpl final : public ui::backend::WindowPeer {
 public:
  explicit WindowPeerImpl(WindowRecord record) : handle_(AddWindow(record)) {}
  ~WindowPeerImpl() override { WorldIfAlive("a window")->windows.erase(handle_); }
  HWND Handle() const override { return handle_; }
  void Sync() override {
    WindowRecord& record = W().windows.at(handle_);
    ++record.Syncs;
    // A child window follows its control's Visible; top-level windows follow ShowWindow.
    if (record.Kind == WindowKind::Control) {
      record.Shown = record.Control->Visible();
    }
  }
  void Invalidate(const ui::TRect& /*area*/) override { ++W().windows.at(handle_).Invalidations; }
  void AccessibilityChanged(ui::TControl& /*control*/) override {
    ++W().windows.at(handle_).AccessibilityChanges;
  }

 private:
  HWND handle_;
};

class MessageWindowPeerImpl final : public ui::backend::MessageWindowPeer {
 public:
  explicit MessageWindowPeerImpl(ui::TMessageWindow& window) {
    WindowRecord record;
    record.Kind = WindowKind::Message;
    record.Message = &window;
    handle_ = AddWindow(record);
  }
  ~MessageWindowPeerImpl() override { WorldIfAlive("a message window")->windows.erase(handle_); }
  HWND Handle() const override { return handle_; }

 private:
  HWND handle_ = nullptr;
};

// Keeps its state in the world's timers map, not in the peer, because Environment::Advance walks
// that map to find what is due. The id is the key and is drawn from a counter that only grows.
class TimerPeerImpl final : public ui::backend::TimerPeer {
 public:
  explicit TimerPeerImpl(ui::TTimer& timer) : id_(W().next_timer++) {
    W().timers[id_].Timer = &timer;
  }
  ~TimerPeerImpl() override { WorldIfAlive("a timer")->timers.erase(id_); }
  void Start(unsigned milliseconds) override {
    if (milliseconds == 0) {
      Stop();
      return;
    }
    TimerRecord& record = W().timers.at(id_);
    record.Running = true;
    record.Period = milliseconds;
    // The period counts from now, also when the timer was running: at tick 500 with a period of
    // 1000 the next tick is due at 1500, whatever was due before.
    record.Due = W().ticks + milliseconds;
    // A restart takes a new place in the order, which Advance uses to choose between timers due at
    // the same moment.
    record.Started = ++W().start_order;
  }
  // The record stays with its old Due, but Advance skips it while Running is false and Start
  // computes a new Due. The time that was left is therefore not resumed.
  void Stop() override { W().timers.at(id_).Running = false; }

 private:
  std::uint64_t id_;
};

}  // namespace

Environment& Backend::Current() {
  Environment* env = CurrentOrNull();
  if (env == nullptr) {
    std::fprintf(stderr, "headless: a platform call without a headless::Environment\n");
    std::abort();
  }
  return *env;
}

// Records the popup as dismissed, then lets the first queued answer, if there is one, decide. The
// record is found again by index afterwards, since an answer that opens another popup can make the
// vector reallocate.
int Backend::RunPopupMenu(ui::TPopupMenu& menu, int x, int y) {
  Environment& env = Current();
  const std::size_t at = env.popups_.size();
  env.popups_.push_back(PopupRecord{&menu, x, y, -1});
  int chosen = -1;
  ++env.popups_open_;
  if (!env.popup_answers_.empty()) {
    // Taken off the queue before it runs, so a popup opened from inside the answer uses the next
    // one in line and not this one again.
    auto answer = std::move(env.popup_answers_.front());
    env.popup_answers_.pop_front();
    // A copy, because a reference into popups_ would dangle once a nested popup grows the vector.
    const PopupRecord shown = env.popups_[at];
    chosen = answer(shown);
  }
  --env.popups_open_;
  env.popups_[at].Chosen = chosen;
  return chosen;
}

// Works as RunPopupMenu does, with the hook popped before it is called and handed a copy of the
// record. The hook has no say in the result, which is OK in every case.
int Backend::RunMessageBox(std::string_view text, std::string_view caption, UINT flags) {
  Environment& env = Current();
  env.message_boxes_.push_back(MessageBoxRecord{std::string(text), std::string(caption), flags});
  const MessageBoxRecord shown = env.message_boxes_.back();
  ++env.boxes_open_;
  if (!env.box_answers_.empty()) {
    auto while_open = std::move(env.box_answers_.front());
    env.box_answers_.pop_front();
    while_open(shown);
  }
  --env.boxes_open_;
  constexpr int kIdOk = 1;
  return kIdOk;
}

void Backend::RunEventLoop() {
  Environment& env = Current();
  ++env.loop_runs_;
  // Forgets a quit requested before the loop began; only one made by a step of this run can end
  // it.
  env.quit_requested_ = false;
  // The steps are moved out first, so that a step may script the next loop without changing the
  // vector being walked here.
  std::vector<std::function<void()>> steps = std::move(env.loop_steps_);
  env.loop_steps_.clear();
  for (auto& step : steps) {
    // Checked before each step: the step that asks to quit still runs to its end, and those after
    // it are dropped.
    if (env.quit_requested_) {
      break;
    }
    step();
  }
}

}  // namespace headless

// ---- backend.h

namespace ui::backend {

using headless::Backend;
using headless::WindowKind;
using headless::WindowRecord;

std::unique_ptr<WindowPeer> CreateWindowPeer(TWinControl& control) {
  WindowRecord record;
  record.Control = &control;
  // Only a form is treated as top-level. It gets neither a parent nor its Shown flag from Visible
  // here, as ShowWindow decides whether it is shown.
  if (dynamic_cast<TForm*>(&control) != nullptr) {
    record.Kind = WindowKind::Form;
  } else {
    record.Kind = WindowKind::Control;
    record.Shown = control.Visible();
    // The parent's handle is read once, at creation. A parent without a peer at this moment leaves
    // the field at its default, and Sync does not fill it in later.
    if (control.Parent() != nullptr && control.Parent()->Peer() != nullptr) {
      record.Parent = control.Parent()->Peer()->Handle();
    }
  }
  return std::make_unique<headless::WindowPeerImpl>(record);
}

std::unique_ptr<WindowPeer> CreateOwnerWindowPeer(TApplication& /*application*/) {
  WindowRecord record;
  record.Kind = WindowKind::Owner;
  return std::make_unique<headless::WindowPeerImpl>(record);
}

std::unique_ptr<MessageWindowPeer> CreateMessageWindowPeer(TMessageWindow& window) {
  return std::make_unique<headless::MessageWindowPeerImpl>(window);
}

std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<headless::TimerPeerImpl>(timer);
}

HICON CreateIconHandle(const IconImage& image) {
  // A handle holds its picture as drawn, as the system's icon handles do: decoded now.
  static_cast<void>(image.Argb.Get());
  HICON handle = reinterpret_cast<HICON>(Backend::World().NewHandle());
  Backend::World().icons.emplace(handle, image);
  return handle;
}

// Null is accepted and ignored. Any other handle must be in the icons map, so a second release of
// the same handle aborts the test at the place where it happens.
void DestroyIconHandle(HICON icon) {
  if (icon == nullptr) {
    return;
  }
  auto& icons = headless::WorldIfAlive("an icon")->icons;
  if (icons.erase(icon) == 0) {
    std::fprintf(stderr, "headless: an icon handle released twice or never made\n");
    std::abort();
  }
}

int RunPopupMenu(TPopupMenu& menu, int x, int y) {
  return Backend::RunPopupMenu(menu, x, y);
}

int RunMessageBox(std::string_view text, std::string_view caption, UINT flags) {
  return Backend::RunMessageBox(text, caption, flags);
}

CalendarDate Today() {
  return Backend::Current().Today();
}

void SetNotifyIconDescription(HWND window, UINT id, std::string_view text) {
  auto& stored = Backend::World().icon_descriptions[{window, id}];
  // Copies at most as many characters as the buffer holds and cuts off the rest. No zero byte is
  // added, so readers must go by Size.
  stored.Size = text.copy(stored.Chars.data(), stored.Chars.size());
}

void RunEventLoop(TApplication& /*application*/) {
  Backend::RunEventLoop();
}

void QuitEventLoop() {
  Backend::QuitEventLoop();
}

}  // namespace ui::backend

// ---- The Windows-named calls

using headless::Backend;

namespace {

// The result points into the tray vector and is valid only until an icon is added or removed.
headless::TrayIconState* FindTrayIcon(HWND window, UINT id) {
  auto& tray = Backend::World().tray;
  auto it = std::find_if(tray.begin(), tray.end(), [&](const headless::TrayIconState& s) {
    return s.Window == window && s.Id == id;
  });
  return it == tray.end() ? nullptr : &*it;
}

// Takes over just the fields whose flag is set: a modify with NIF_TIP alone changes the tip and
// leaves the icon and callback message as they were.
void TakeFields(headless::TrayIconState& icon, const headless::NotifyRequest& request) {
  if ((request.Flags & NIF_MESSAGE) != 0) {
    icon.CallbackMessage = request.CallbackMessage;
  }
  if ((request.Flags & NIF_ICON) != 0) {
    icon.Icon = request.Icon;
    icon.Picture = request.Picture;
  }
  if ((request.Flags & NIF_TIP) != 0) {
    icon.Tip = request.Tip;
  }
}

}  // namespace

// Fills in the request, decides on it, then records it with the outcome, so refused requests show
// up in the records too. A null data pointer is recorded with its code alone and refused.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  auto& world = Backend::World();
  headless::NotifyRequest request;
  request.Code = message;
  if (data != nullptr) {
    request.Size = data->cbSize;
    request.Window = data->hWnd;
    request.Id = data->uID;
    request.Flags = data->uFlags;
    request.CallbackMessage = data->uCallbackMessage;
    request.Icon = data->hIcon;
    // The picture is copied while the handle is alive, since the program may destroy the handle
    // right after the call. An unknown handle leaves the picture empty.
    if (auto it = world.icons.find(data->hIcon); it != world.icons.end()) {
      request.Picture = it->second;
    }
    const char* tip_begin = data->szTip;
    // The search stops at the end of the array, so a tip that fills szTip without a zero byte is
    // taken whole and nothing past it is read.
    const char* tip_end = std::find(tip_begin, tip_begin + sizeof data->szTip, '\0');
    request.Tip.assign(tip_begin, tip_end);
  }
  bool accepted = false;
  if (data != nullptr && world.area_available) {
    headless::TrayIconState* present = FindTrayIcon(request.Window, request.Id);
    switch (message) {
      case NIM_ADD:
        // Each add met while the area is available uses up one refusal, even one that would have
        // failed anyway. Adds made while it is unavailable do not count.
        if (world.adds_to_refuse > 0) {
          --world.adds_to_refuse;
        } else if (present == nullptr && world.windows.contains(request.Window)) {
          headless::TrayIconState icon;
          icon.Window = request.Window;
          icon.Id = request.Id;
          TakeFields(icon, request);
          world.tray.push_back(std::move(icon));
          accepted = true;
        }
        break;
      case NIM_MODIFY:
        if (present != nullptr) {
          TakeFields(*present, request);
          accepted = true;
        }
        break;
      case NIM_DELETE:
        if (present != nullptr) {
          // Matching by address removes exactly the icon found above and keeps the others in the
          // order they were added.
          std::erase_if(world.tray,
                        [&](const headless::TrayIconState& s) { return &s == present; });
          accepted = true;
        }
        break;
      default:
        break;
    }
  }
  request.Accepted = accepted;
  Backend::NotifyRequests().push_back(std::move(request));
  return accepted ? 1 : 0;
}

// The call is recorded even for an unknown window. The result tells whether the window was shown
// before the call, not whether the call worked: showing a hidden window returns 0.
BOOL ShowWindow(HWND window, int command) {
  Backend::ShowWindowCalls().push_back({window, command});
  auto& windows = Backend::World().windows;
  auto it = windows.find(window);
  if (it == windows.end()) {
    return 0;
  }
  headless::WindowRecord& record = it->second;
  const bool was_shown = record.Shown;
  constexpr int kShowMinimized = 2;
  constexpr int kMinimize = 6;
  switch (command) {
    case SW_HIDE:
      // Minimized is left alone, so a window hidden while minimized is still minimized when a
      // plain show brings it back.
      record.Shown = false;
      break;
    case kShowMinimized:
    case kMinimize:
    case SW_SHOWMINNOACTIVE:
      record.Shown = true;
      record.Minimized = true;
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
      record.Shown = true;
      record.Minimized = false;
      break;
    default:  // SW_SHOWDEFAULT and the other ways of showing keep the state
      record.Shown = true;
      break;
  }
  return was_shown ? 1 : 0;
}

BOOL GetCursorPos(POINT* point) {
  auto& world = Backend::World();
  if (point == nullptr || !world.cursor_readable) {
    return 0;
  }
  *point = world.cursor;
  return 1;
}

SHORT GetKeyState(int virtual_key) {
  auto& keys = Backend::World().keys_down;
  auto it = keys.find(virtual_key);
  // Win32 reports a held key in the high bit of the result. The smallest SHORT, -32768, has just
  // that bit set, so callers may test the bit or the sign.
  return it != keys.end() && it->second ? std::numeric_limits<SHORT>::min() : SHORT{0};
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Backend::DefaultProcessed().push_back({window, message, wparam, lparam});
  return 0;
}

LONG GetWindowLongA(HWND window, int index) {
  auto& windows = Backend::World().windows;
  auto it = windows.find(window);
  return it != windows.end() && index == GWL_EXSTYLE ? it->second.ExStyle : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  auto& windows = Backend::World().windows;
  auto it = windows.find(window);
  if (it == windows.end() || index != GWL_EXSTYLE) {
    return 0;
  }
  // Returns the old style, as Win32 does. A result of 0 is therefore ambiguous: the old style may
  // have been 0, or the window or index was not accepted.
  return std::exchange(it->second.ExStyle, value);
}

UINT RegisterWindowMessageA(const char* name) {
  if (name == nullptr || *name == '\0') {
    return 0;
  }
  // Names are compared without regard to case, so "TaskbarCreated" and "TASKBARCREATED" get the
  // same number. The lambda takes unsigned char because toupper is undefined for negative values.
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  auto& world = Backend::World();
  // A known name keeps its first number, as try_emplace does not overwrite. The counter moves on
  // only for a new name, so each number belongs to one name.
  auto [it, added] = world.registered_messages.try_emplace(key, world.next_message);
  if (added) {
    ++world.next_message;
  }
  return it->second;
}
