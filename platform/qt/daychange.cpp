// The day change on Linux: a timerfd on the real-time clock armed for the next local
// midnight as an absolute time (it fires on resume when midnight passed in sleep, and is
// cancelled when the clock is set), and, where the system bus has them, timedated's
// time-zone change and logind's wake from sleep. Nothing ticks in between.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QAction>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>

#include "backend.h"
#include "context.h"
#include "daychange.h"

namespace qtbackend {

namespace {

// The next local midnight by the zone's rules, so a day of 23 or 25 hours ends on time.
std::time_t NextLocalMidnight(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += 1;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

class DayChangePeer final : public ui::backend::DayChangePeer {
 public:
  explicit DayChangePeer(ui::TDayChange& component) : component_(component) {
    EnsureApplication();
    // Every cause runs through one zero-time timer, so causes that come together (a
    // wake that also passed midnight) make one event.
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    QObject::connect(&pending_, &QTimer::timeout, [this] {
      Arm();
      component_.DayChanged();
    });
    fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ >= 0) {
      notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnTimerFd(); });
      Arm();
    }
    // The system bus is reached from the event loop: its connection (a thread of Qt's and
    // a round trip) is no part of the start-up that ends with the icon in the tray.
    QTimer::singleShot(0, &pending_, [this] { WatchSystemBus(); });
  }
  ~DayChangePeer() override {
    notifier_.reset();
    if (fd_ >= 0) {
      close(fd_);
    }
  }

 private:
  void Arm() {
    if (fd_ < 0) {
      return;
    }
    due_ = NextLocalMidnight(std::time(nullptr));
    itimerspec deadline{};
    deadline.it_value.tv_sec = due_;
    timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr);
  }

  void OnTimerFd() {
    std::uint64_t expirations = 0;
    const ssize_t got = read(fd_, &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN) {
      return;
    }
    // ECANCELED: the clock was set. Otherwise midnight came, unless the clock that we
    // read and the kernel's disagree (a faked clock): then wait out the rest relative
    // to now rather than fire again and again.
    if (got == sizeof expirations && std::time(nullptr) < due_) {
      itimerspec deadline{};
      deadline.it_value.tv_sec = due_ - std::time(nullptr);
      timerfd_settime(fd_, 0, &deadline, nullptr);
      return;
    }
    pending_.start();
  }

  void WatchSystemBus() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
      return;
    }
    // timedated announces a new zone as a change of its properties; the slot takes none
    // of the signal's arguments.
    bus.connect("org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                "org.freedesktop.DBus.Properties", "PropertiesChanged",
                QStringList{"org.freedesktop.timedate1"}, QString(), &pending_, SLOT(start()));
    // PrepareForSleep(true) before sleep, (false) after the wake: its one argument goes
    // into a checkable action, whose toggle tells the two apart.
    sleeping_.setCheckable(true);
    QObject::connect(&sleeping_, &QAction::toggled, [this](bool asleep) {
      if (!asleep) {
        pending_.start();
      }
    });
    bus.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                "org.freedesktop.login1.Manager", "PrepareForSleep", &sleeping_,
                SLOT(setChecked(bool)));
  }

  ui::TDayChange& component_;
  int fd_ = -1;
  std::time_t due_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer pending_;
  QAction sleeping_;
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<DayChangePeer> CreateDayChangePeer(TDayChange& component) {
  return std::make_unique<qtbackend::DayChangePeer>(component);
}

}  // namespace ui::backend
