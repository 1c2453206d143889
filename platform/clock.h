// The monotonic clock behind every wait of the programs.
//
// Promises: now() never goes back; sleepUntil() returns no earlier than its
// deadline. Implementations: devices/monotonic_clock.h (the machine's
// monotonic clock) and tests/support/manual_clock.h (time that moves only
// when told). The program owns its clock and lends it by reference; every
// borrower must end before it. Any thread may call either function.
#pragma once

#include <chrono>

namespace core {

using Nanos = std::chrono::nanoseconds;
// A point on the monotonic clock (CLOCK_MONOTONIC in the real programs).
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Nanos>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Returns once now() >= deadline; at once if it has passed.
  virtual void sleepUntil(TimePoint deadline) = 0;
};

}  // namespace core
