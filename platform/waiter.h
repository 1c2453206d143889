// How the program's thread waits: until a deadline, taking key presses in
// meanwhile, as the PC's keyboard interrupt did.
#pragma once

#include "platform/clock.h"

namespace core {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns once the clock has reached `deadline`. May throw to end the run
  // (Ctrl-Break, a terminating signal).
  virtual void waitUntil(TimePoint deadline) = 0;
};

// Plain sleep on a clock; for parts that take no keys in.
class ClockWaiter final : public Waiter {
 public:
  explicit ClockWaiter(Clock& clock) : clock_(clock) {}  // clock must outlive this.
  void waitUntil(TimePoint deadline) override { clock_.sleepUntil(deadline); }

 private:
  Clock& clock_;
};

}  // namespace core
