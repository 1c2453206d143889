/*
 * Gives each key change a due time, the shared delay after it is asked for, and queues it on the
 * thread that writes the line.
 */
#include "devices/delayed_key_line.h"

#include <algorithm>

namespace cwsuite {
namespace {

KeyLineValues bit6Values(std::uint16_t found) {
  return {static_cast<std::uint16_t>(found & ~kBreakBit),
          static_cast<std::uint16_t>(found | kBreakBit)};
}

}  // namespace

// found_ is declared before thread_, so the line is read before the thread that needs its bits
// exists.
DelayedKeyLine::DelayedKeyLine(KeyingLine& line, const Clock& clock,
                               HeldDelay& delay)
    : clock_(clock),
      delay_(delay),
      found_(line.readLineControl()),
      thread_(line, clock, bit6Values(found_)) {}

// The thread leaves the line up; the shared delay learns it is.
DelayedKeyLine::~DelayedKeyLine() {
  if (down_) delay_.forChange(true, false);
}

void DelayedKeyLine::writeLineControl(std::uint16_t value) {
  const bool down = (value & kBreakBit) != 0;
  // With the last change due at 150 ms, one asked for at 120 ms with 20 ms delay is due at 150,
  // not 140.
  last_ = std::max(last_, clock_.now() + delay_.forChange(down_, down));
  down_ = down;
  thread_.schedule(last_, down);
}

}  // namespace cwsuite
