// Event types of the components, and the one place through which every event reaches
// a handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ui {

class TComponent;

enum class TMouseButton { Left, Right, Middle };

// A set of the flags Shift, Alt, Ctrl, Left, Right, Middle.
class TShiftState {
 public:
  enum Flag : std::uint8_t {
    Shift = 1 << 0,
    Alt = 1 << 1,
    Ctrl = 1 << 2,
    Left = 1 << 3,
    Right = 1 << 4,
    Middle = 1 << 5,
  };
  constexpr TShiftState() = default;
  constexpr TShiftState(Flag f) : bits_(f) {}  // NOLINT: a flag is a one-element set
  constexpr bool Contains(Flag f) const { return (bits_ & f) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TShiftState& operator+=(TShiftState o) {
    bits_ |= o.bits_;
    return *this;
  }
  friend constexpr TShiftState operator+(TShiftState a, TShiftState b) { return a += b; }
  friend constexpr bool operator==(TShiftState, TShiftState) = default;
  constexpr std::uint8_t Bits() const { return bits_; }

 private:
  std::uint8_t bits_ = 0;
};

using TNotifyEvent = std::function<void(TComponent* sender)>;
using TMouseEvent =
    std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;

// The default error report: shows the exception's message in a message box captioned with
// the application title. Defined with the application object.
void ReportException(std::exception_ptr error) noexcept;

// Runs `handler` as an event of the event loop: an exception that escapes it goes to the
// default error report and the loop goes on. Every event from a backend, a timer tick or a
// menu choice reaches its handler through here.
template <class F>
void Dispatch(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    ReportException(std::current_exception());
  }
}

// Raises a notify event: its handler, when one is set, run through Dispatch.
inline void RaiseEvent(const TNotifyEvent& handler, TComponent* sender) noexcept {
  Dispatch([&handler, sender] {
    if (handler) {
      handler(sender);
    }
  });
}

}  // namespace ui
