// The monotonic clock behind every wait of the programs.
//
// Promises: now() never goes back; sleepUntil() returns no earlier than its
// deadline. Implementations: devices/monotonic_clock.h (the machine's
// monotonic clock) and tests/support/manual_clock.h (time that moves only
// when told). The program owns its clock and lends it by reference; every
// borrower must end before it. Any thread may call either function.
#pragma once

#include <chrono>

namespace cwsuite {

using Nanos = std::chrono::nanoseconds;

// The time line of a Clock: nanoseconds from an epoch of the clock's own
// (the boot for CLOCK_MONOTONIC). A type to tag time points with, not a
// clock to read: time is read from the Clock a part is given.
struct MonotonicTime {
  using duration = Nanos;
  using rep = Nanos::rep;
  using period = Nanos::period;
  using time_point = std::chrono::time_point<MonotonicTime, Nanos>;
  static constexpr bool is_steady = true;
};

// A point on the monotonic clock (CLOCK_MONOTONIC in the real programs).
using TimePoint = MonotonicTime::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Returns once now() >= deadline; at once if it has passed.
  virtual void sleepUntil(TimePoint deadline) = 0;
};

}  // namespace cwsuite
