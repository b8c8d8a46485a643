#include "context.h"
#include "peers.h"

namespace win32 {

// Each timer ticks on the backend's window, with the peer's address as its id.
TimerPeer::TimerPeer(ui::TTimer& timer) : timer_(timer) {
  Context::Get().AddTimer(this);
}

TimerPeer::~TimerPeer() {
  Stop();
  Context::Get().RemoveTimer(this);
}

void TimerPeer::Start(unsigned milliseconds) {
  // Setting a running timer again starts its period anew.
  running_ = SetTimer(Context::Get().Window(), Id(), milliseconds, nullptr) != 0;
}

void TimerPeer::Stop() {
  if (running_) {
    KillTimer(Context::Get().Window(), Id());
    running_ = false;
  }
}

}  // namespace win32

namespace ui::backend {

std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) {
  return std::make_unique<win32::TimerPeer>(timer);
}

}  // namespace ui::backend
