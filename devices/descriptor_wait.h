// Waiting on descriptors until a deadline of the program's clock, with no
// polling loop: one ppoll() whose timeout is the time left. Any thread.
#pragma once

#include <poll.h>

#include <span>

#include "platform/clock.h"

namespace cwsuite {

// Waits until one of `fds` has an event or `deadline` passes (never, for
// TimePoint::max()). Returns ppoll's count: 0 when the deadline passed, -1
// with errno on failure (EINTR included).
int waitForDescriptors(std::span<pollfd> fds, TimePoint deadline, const Clock& clock);

}  // namespace cwsuite
