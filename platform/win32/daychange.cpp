// The day change on Windows: a waitable timer at the next local midnight with an
// absolute due time (a midnight passed in sleep fires on the wake), and the broadcasts
// of a set clock or time zone and of the wake itself, on a hidden top-level window of
// its own. The event loop waits alertably, so the timer's completion runs there. Nothing
// ticks in between.
#include <stdexcept>

#include "backend.h"
#include "context.h"
#include "daychange.h"
#include "kernel_handle.h"
#include "window_proc.h"

namespace win32 {

namespace {

// Posted to ourselves, so that causes that come together make one event.
constexpr UINT kDayChanged = WM_APP + 0x41;
constexpr ULONGLONG kTicksPerDay = 864'000'000'000ULL;  // 100 ns units

class DayChangePeer final : public ui::backend::DayChangePeer {
 public:
  explicit DayChangePeer(ui::TDayChange& component) : component_(component) {
    const char* name = Context::Get().Register("VellomiraClock", &WindowProcOf<DayChangePeer>);
    // Top-level: a message-only window gets no broadcasts.
    window_.Reset(CreateWindowExA(WS_EX_TOOLWINDOW, name, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, Context::Get().Instance(), this));
    if (!window_) {
      throw std::runtime_error("cannot create the clock window");
    }
    timer_.Reset(CreateWaitableTimerA(nullptr, FALSE, nullptr));
    Arm();
  }
  ~DayChangePeer() override {
    if (timer_) {
      CancelWaitableTimer(timer_.Get());
    }
  }

  LRESULT HandleMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
      case WM_TIMECHANGE:
        return Schedule();
      case WM_POWERBROADCAST:
        return wparam == PBT_APMRESUMEAUTOMATIC ? Schedule() : TRUE;
      case kDayChanged:
        return OnDayChanged();
      default:
        return DefWindowProcA(window, msg, wparam, lparam);
    }
  }

 private:
  static void CALLBACK OnMidnight(void* self, DWORD /*low*/, DWORD /*high*/) {
    static_cast<DayChangePeer*>(self)->OnTimer();
  }

  static ULONGLONG LocalNow() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    FILETIME now{};
    SystemTimeToFileTime(&local, &now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  }

  // The timer runs on the system's clock; if the clock we read disagrees (shifted for a
  // test) and it is not yet midnight for us, wait out the rest relative to now rather
  // than fire again and again.
  void OnTimer() {
    const ULONGLONG now = LocalNow();
    if (now < midnight_) {
      LARGE_INTEGER rest{};
      rest.QuadPart = -static_cast<LONGLONG>(midnight_ - now);  // negative: relative
      SetWaitableTimer(timer_.Get(), &rest, 0, &OnMidnight, this, FALSE);
      return;
    }
    Schedule();
  }

  // The next local midnight as universal time, by the zone's rules, so that a day of 23
  // or 25 hours ends on time.
  bool NextMidnight(LARGE_INTEGER& due) {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
    FILETIME day{};
    if (!SystemTimeToFileTime(&local, &day)) {
      return false;
    }
    ULARGE_INTEGER next{};
    next.LowPart = day.dwLowDateTime;
    next.HighPart = day.dwHighDateTime;
    next.QuadPart += kTicksPerDay;
    midnight_ = next.QuadPart;
    day.dwLowDateTime = next.LowPart;
    day.dwHighDateTime = next.HighPart;
    SYSTEMTIME midnight{};
    SYSTEMTIME universal{};
    FILETIME at{};
    if (!FileTimeToSystemTime(&day, &midnight) ||
        !TzSpecificLocalTimeToSystemTime(nullptr, &midnight, &universal) ||
        !SystemTimeToFileTime(&universal, &at)) {
      return false;
    }
    due.LowPart = at.dwLowDateTime;
    due.HighPart = static_cast<LONG>(at.dwHighDateTime);
    return true;
  }

  void Arm() {
    LARGE_INTEGER due{};
    if (timer_ && NextMidnight(due)) {
      // Positive: absolute. No wake of a sleeping machine for it.
      SetWaitableTimer(timer_.Get(), &due, 0, &OnMidnight, this, FALSE);
    }
  }

  LRESULT Schedule() {
    if (!pending_) {
      pending_ = PostMessageA(window_.Get(), kDayChanged, 0, 0) != 0;
    }
    return TRUE;
  }

  LRESULT OnDayChanged() {
    pending_ = false;
    Arm();
    component_.DayChanged();
    return 0;
  }

  ui::TDayChange& component_;
  UniqueWindow window_;
  UniqueKernelObject timer_;
  ULONGLONG midnight_ = 0;  // the next local midnight, as local time
  bool pending_ = false;
};

}  // namespace

}  // namespace win32

namespace ui::backend {

std::unique_ptr<DayChangePeer> CreateDayChangePeer(TDayChange& component) {
  return std::make_unique<win32::DayChangePeer>(component);
}

}  // namespace ui::backend
