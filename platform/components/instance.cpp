/*
 * Puts the backend's session claim behind a small class: First and AskFirstToOpen ask the peer,
 * and its open requests reach OnOpenRequest, if set.
 */
#include "instance.h"

#include "backend.h"
#include "events.h"

namespace ui {

TSessionInstance::TSessionInstance() : peer_(backend::CreateSessionInstancePeer(*this)) {}

TSessionInstance::~TSessionInstance() = default;

bool TSessionInstance::First() const {
  return peer_->First();
}

bool TSessionInstance::AskFirstToOpen() {
  return peer_->AskFirstToOpen();
}

void TSessionInstance::OpenRequested() {
  Dispatch([this] {
    if (OnOpenRequest) {
      OnOpenRequest();
    }
  });
}

}  // namespace ui
