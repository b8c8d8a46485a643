// TSessionInstance: one program per user session. The first start claims the session
// and answers the requests of later ones; a later start asks the first to open its
// window and ends. A claim dies with its process, so a crash never blocks a new start.
#pragma once

#include <functional>
#include <memory>

namespace ui {

namespace backend {
class SessionInstancePeer;  // backend.h
}  // namespace backend

class TSessionInstance {
 public:
  TSessionInstance();
  ~TSessionInstance();
  TSessionInstance(const TSessionInstance&) = delete;
  TSessionInstance& operator=(const TSessionInstance&) = delete;

  // True when this process holds the session's claim.
  bool First() const;
  // Asks the first start to open its window; true when the request was delivered.
  bool AskFirstToOpen();

  // Runs for each request of a later start, through the event dispatch.
  std::function<void()> OnOpenRequest;

  // The backend's event.
  void OpenRequested();

 private:
  std::unique_ptr<backend::SessionInstancePeer> peer_;
};

}  // namespace ui
