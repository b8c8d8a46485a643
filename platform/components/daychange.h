// TDayChange: tells its owner that the local date may have changed, with no ticking in
// between: at the next local midnight, after the system clock or the time zone was set,
// and after the machine woke from sleep. The backend arms it again after each event.
#pragma once

#include <memory>

#include "component.h"
#include "events.h"

namespace ui {

namespace backend {
class DayChangePeer;  // backend.h
}  // namespace backend

class TDayChange : public TComponent {
 public:
  explicit TDayChange(TComponent* owner);
  ~TDayChange() override;

  TNotifyEvent OnDayChange;

  // The backend's event: runs OnDayChange through the event dispatch.
  void DayChanged();

 private:
  std::unique_ptr<backend::DayChangePeer> peer_;
};

}  // namespace ui
