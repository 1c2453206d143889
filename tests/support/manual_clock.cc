/*
 * Moves the virtual time forward to a deadline, and leaves it alone when the deadline has passed.
 */
#include "tests/support/manual_clock.h"

namespace cwsuite {

void ManualClock::sleepUntil(TimePoint deadline) {
  auto target = deadline.time_since_epoch().count();
  auto current = now_.load();
  // A failed exchange reloads current, so a later time set by another thread is kept.
  while (current < target && !now_.compare_exchange_weak(current, target)) {
  }
}

}  // namespace cwsuite
