// The day-change and single-instance peers in memory: a midnight on the virtual wall
// clock, and one claim per environment, which stands for the user's session. The console
// is the suite's own stdout and stderr.
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "world.h"

namespace headless {

namespace {

Environment::World& LiveWorld(const char* what) {
  if (CurrentOrNull() == nullptr) {
    std::fprintf(stderr, "headless: %s outlived its Environment\n", what);
    std::abort();
  }
  return Backend::World();
}

class DayChangePeerImpl final : public ui::backend::DayChangePeer {
 public:
  explicit DayChangePeerImpl(ui::TDayChange& component) : id_(Backend::World().next_day_watch++) {
    Backend::World().day_watches[id_] = DayWatchRecord{&component, Backend::NextMidnightDue()};
  }
  ~DayChangePeerImpl() override { LiveWorld("a day change").day_watches.erase(id_); }

 private:
  std::uint64_t id_;
};

// The first start holds the claim until its instance object goes; a later one delivers
// its request straight into the holder, as the holder's event loop would.
class SessionInstancePeerImpl final : public ui::backend::SessionInstancePeer {
 public:
  explicit SessionInstancePeerImpl(ui::TSessionInstance& instance) {
    Environment::World& w = Backend::World();
    if (w.session_holder == nullptr) {
      w.session_holder = &instance;
      first_ = true;
    }
  }
  ~SessionInstancePeerImpl() override {
    if (first_) {
      LiveWorld("a session instance").session_holder = nullptr;
    }
  }
  bool First() const override { return first_; }
  bool AskFirstToOpen() override {
    ui::TSessionInstance* holder = Backend::World().session_holder;
    if (first_ || holder == nullptr) {
      return false;
    }
    holder->OpenRequested();
    return true;
  }

 private:
  bool first_ = false;
};

}  // namespace

}  // namespace headless

namespace ui::backend {

std::unique_ptr<DayChangePeer> CreateDayChangePeer(TDayChange& component) {
  return std::make_unique<headless::DayChangePeerImpl>(component);
}

std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance) {
  return std::make_unique<headless::SessionInstancePeerImpl>(instance);
}

bool WriteToConsole(platform::ConsoleStream stream, std::string_view text) {
  std::FILE* f = stream == platform::ConsoleStream::Output ? stdout : stderr;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fflush(f) == 0 && written;
}

}  // namespace ui::backend
