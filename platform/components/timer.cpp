/*
 * Carries the enabled flag and interval over to a backend peer: a real change to either goes
 * through Apply, which starts or stops the peer, whose ticks come back through Tick.
 */
#include "timer.h"

#include "backend.h"

namespace ui {

TTimer::TTimer(TComponent* owner) : TComponent(owner), peer_(backend::CreateTimerPeer(*this)) {
  Apply();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool on) {
  if (on == enabled_) {
    return;
  }
  enabled_ = on;
  Apply();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) {
    return;
  }
  interval_ = milliseconds;
  Apply();
}

void TTimer::Tick() {
  RaiseEvent(OnTimer, this);
}

void TTimer::Apply() {
  // An interval of 0 never ticks.
  if (enabled_ && interval_ > 0) {
    peer_->Start(interval_);
  } else {
    peer_->Stop();
  }
}

}  // namespace ui
