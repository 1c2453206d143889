#include "devices/monotonic_clock.h"

#include <cerrno>
#include <ctime>

namespace cwsuite {

TimePoint MonotonicClock::now() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return TimePoint(std::chrono::seconds(ts.tv_sec) + Nanos(ts.tv_nsec));
}

void MonotonicClock::sleepUntil(TimePoint deadline) {
  const auto ns = deadline.time_since_epoch().count();
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  // clock_nanosleep returns the error number; retry when a signal cut it short.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) ==
         EINTR) {
  }
}

}  // namespace cwsuite
