/*
 * Passes the backend's day-change event on to OnDayChange through Dispatch; without a handler the
 * event is dropped.
 */
#include "daychange.h"

#include "backend.h"

namespace ui {

TDayChange::TDayChange(TComponent* owner)
    : TComponent(owner), peer_(backend::CreateDayChangePeer(*this)) {}

TDayChange::~TDayChange() = default;

void TDayChange::DayChanged() {
  Dispatch([this] {
    if (OnDayChange) {
      OnDayChange(this);
    }
  });
}

}  // namespace ui
