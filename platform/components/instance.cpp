#include "instance.h"

#include "events.h"

namespace ui {

TSessionInstance::TSessionInstance() : peer_(backend::CreateSessionInstancePeer(*this)) {}

TSessionInstance::~TSessionInstance() = default;

void TSessionInstance::OpenRequested() {
  Dispatch([this] {
    if (OnOpenRequest) {
      OnOpenRequest();
    }
  });
}

}  // namespace ui
