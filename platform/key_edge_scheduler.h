// The key line's timed edges: key down and up at given times on the
// monotonic clock, as the sound is heard. Implementations: the key-line
// thread (devices/key_line_thread.h), the rendered run's line
// (core/keyline/render_key_line.h) and a recorder in tests.
#pragma once

#include "platform/clock.h"

namespace cwsuite {

// Switches the key line at given times; the sound output uses it so that the
// line follows the tone as it is heard. Called from the program's thread.
class KeyEdgeScheduler {
 public:
  virtual ~KeyEdgeScheduler() = default;
  // Key down (on) or up at `at` on the monotonic clock; times come in order.
  virtual void schedule(TimePoint at, bool on) = 0;
  // Drops what is scheduled and puts the line to key up now.
  virtual void releaseNow() = 0;
};

}  // namespace cwsuite
