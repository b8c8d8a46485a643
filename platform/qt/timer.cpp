// Timers on QTimer: TTimer::Tick every period until stopped.
#include <QTimer>

#include "backend.h"
#include "context.h"

namespace qtbackend {

namespace {

class TimerPeer final : public ui::backend::TimerPeer {
 public:
  explicit TimerPeer(ui::TTimer& timer) {
    QObject::connect(&timer_, &QTimer::timeout, [&timer] { timer.Tick(); });
  }
  void Start(unsigned milliseconds) override {
    // The animation needs its steps on time; the hourly refresh may be batched with
    // other wake-ups of the system (within Qt's 5 % of coarse timers).
    timer_.setTimerType(milliseconds <= 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(static_cast<int>(milliseconds));
  }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) {
  qtbackend::EnsureApplication();
  return std::make_unique<qtbackend::TimerPeer>(timer);
}

}  // namespace ui::backend
