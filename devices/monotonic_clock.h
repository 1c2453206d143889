// The machine's monotonic clock. Owned by the program's entry (main), lent to
// everything that waits. Any thread may call it.
#pragma once

#include "platform/clock.h"

namespace cwsuite {

// CLOCK_MONOTONIC with clock_nanosleep(TIMER_ABSTIME).
class MonotonicClock final : public Clock {
 public:
  TimePoint now() const override;
  void sleepUntil(TimePoint deadline) override;
};

}  // namespace cwsuite
