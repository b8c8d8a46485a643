// The day change on Linux: a timerfd on the real-time clock armed for the next local
// midnight as an absolute time (it fires on resume when midnight passed in sleep, and is
// cancelled when the clock is set), and, where the system bus has them, timedated's
// time-zone change and logind's wake from sleep. Nothing ticks in between.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>

#include "backend.h"
#include "bus_signal.h"
#include "context.h"
#include "daychange.h"
#include "file_descriptor.h"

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
    fd_ = FileDescriptor(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (fd_.Valid()) {
      notifier_ = std::make_unique<QSocketNotifier>(fd_.Get(), QSocketNotifier::Read);
      QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnTimerFd(); });
      Arm();
    }
    // The system bus is reached from the event loop: its connection (a thread of Qt's and
    // a round trip) is no part of the start-up that ends with the icon in the tray.
    QTimer::singleShot(0, &pending_, [this] { WatchSystemBus(); });
  }

 private:
  void Arm() {
    if (!fd_.Valid()) {
      return;
    }
    due_ = NextLocalMidnight(std::time(nullptr));
    itimerspec deadline{};
    deadline.it_value.tv_sec = due_;
    timerfd_settime(fd_.Get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr);
  }

  void OnTimerFd() {
    std::uint64_t expirations = 0;
    const ssize_t got = read(fd_.Get(), &expirations, sizeof expirations);
    if (got < 0 && errno == EAGAIN) {
      return;
    }
    // ECANCELED: the clock was set. Otherwise midnight came, unless the clock that we
    // read and the kernel's disagree (a faked clock): then wait out the rest relative
    // to now rather than fire again and again.
    if (got == sizeof expirations && std::time(nullptr) < due_) {
      itimerspec deadline{};
      deadline.it_value.tv_sec = due_ - std::time(nullptr);
      timerfd_settime(fd_.Get(), 0, &deadline, nullptr);
      return;
    }
    pending_.start();
  }

  void WatchSystemBus() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
      return;
    }
    // timedated announces a new zone as a change of its properties.
    zone_changed_.Listen(bus, "org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                         "org.freedesktop.DBus.Properties", "PropertiesChanged",
                         {"org.freedesktop.timedate1"});
    sleep_.Listen(bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                  "org.freedesktop.login1.Manager", "PrepareForSleep");
  }

  ui::TDayChange& component_;
  // The notifier is declared after the descriptor it watches, so it goes first.
  FileDescriptor fd_;
  std::time_t due_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer pending_;
  BusSignal zone_changed_{[this](const QDBusMessage&) { pending_.start(); }};
  // PrepareForSleep(true) before sleep, (false) after the wake: the wake is the cause.
  BusSignal sleep_{[this](const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (!arguments.isEmpty() && !arguments.front().toBool()) {
      pending_.start();
    }
  }};
};

}  // namespace

}  // namespace qtbackend

namespace ui::backend {

std::unique_ptr<DayChangePeer> CreateDayChangePeer(TDayChange& component) {
  return std::make_unique<qtbackend::DayChangePeer>(component);
}

}  // namespace ui::backend
