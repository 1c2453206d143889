/*
 * Turns an absolute deadline into the relative timeout that ppoll() takes.
 */
#include "devices/descriptor_wait.h"

#include <ctime>

namespace cwsuite {

int waitForDescriptors(std::span<pollfd> fds, TimePoint deadline, const Clock& clock) {
  timespec timeout{};
  timespec* limit = nullptr;
  if (deadline != TimePoint::max()) {
    // A deadline already past gives zero, as ppoll() refuses negative times; the descriptors are
    // still checked once.
    const Nanos left = std::max(Nanos(0), deadline - clock.now());
    timeout.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    limit = &timeout;
  }
  return ppoll(fds.data(), fds.size(), limit, nullptr);
}

}  // namespace cwsuite
