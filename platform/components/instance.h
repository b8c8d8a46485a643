// TSessionInstance: one program per user session. The first start claims the session
// and answers the requests of later ones; a later start asks the first to open its
// window and ends. A claim dies with its process, so a crash never blocks a new start.
#pragma once

#include <functional>
#include <memory>

namespace ui {

class TSessionInstance;

namespace backend {
class SessionInstancePeer {
 public:
  virtual ~SessionInstancePeer() = default;
  // True when this process holds the session's claim.
  virtual bool First() const = 0;
  // Sends the one "open" request to the program that holds the claim; true when it was
  // delivered.
  virtual bool AskFirstToOpen() = 0;
};
// Claims the session if nobody holds it; the peer of the first delivers each "open"
// request it receives (and nothing else) to TSessionInstance::OpenRequested.
std::unique_ptr<SessionInstancePeer> CreateSessionInstancePeer(TSessionInstance& instance);
}  // namespace backend

class TSessionInstance {
 public:
  TSessionInstance();
  ~TSessionInstance();
  TSessionInstance(const TSessionInstance&) = delete;
  TSessionInstance& operator=(const TSessionInstance&) = delete;

  bool First() const { return peer_->First(); }
  bool AskFirstToOpen() { return peer_->AskFirstToOpen(); }

  // Runs for each request of a later start, through the event dispatch.
  std::function<void()> OnOpenRequest;

  // The backend's event.
  void OpenRequested();

 private:
  std::unique_ptr<backend::SessionInstancePeer> peer_;
};

}  // namespace ui
