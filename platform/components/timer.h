// TTimer: a periodic tick from the backend's tick clock.
#pragma once

#include <memory>

#include "component.h"
#include "events.h"

namespace ui {

namespace backend {
class TimerPeer;
}

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Enabling an enabled timer changes nothing: its period keeps running.
  void SetEnabled(bool on);
  unsigned Interval() const { return interval_; }
  // A new interval restarts the period of an enabled timer.
  void SetInterval(unsigned milliseconds);

  TNotifyEvent OnTimer;

  // The backend's tick: runs OnTimer through the event dispatch.
  void Tick();

 private:
  void Apply();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  std::unique_ptr<backend::TimerPeer> peer_;
};

}  // namespace ui
