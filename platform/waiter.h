// How the program's thread waits: until a deadline, taking key presses in
// meanwhile, as the PC's keyboard interrupt did.
//
// Promises: waitUntil() returns no earlier than its deadline on the clock the
// waiter runs on, or throws to end the run. Implementations: the practice
// programs' cwsuite::Keyboard (keys and Ctrl-Break served during the wait) and
// cwsuite::ClockWaiter (core/system/clock_waiter.h: a plain sleep). Owned by
// the program; called only from the thread that owns it.
#pragma once

#include "platform/clock.h"

namespace cwsuite {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns once the clock has reached `deadline`. May throw to end the run
  // (Ctrl-Break, a terminating signal).
  virtual void waitUntil(TimePoint deadline) = 0;
};

}  // namespace cwsuite
