// A Waiter that only sleeps on a clock, for parts that take no keys in while
// they wait (the keyer's side tone, the benchmarks, device tests). Used from
// one thread at a time; the clock must outlive it.
#pragma once

#include "platform/clock.h"
#include "platform/waiter.h"

namespace cwsuite {

class ClockWaiter final : public Waiter {
 public:
  explicit ClockWaiter(Clock& clock) : clock_(clock) {}
  void waitUntil(TimePoint deadline) override { clock_.sleepUntil(deadline); }

 private:
  Clock& clock_;
};

}  // namespace cwsuite
