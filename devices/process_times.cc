/*
 * Each reading is one stateless system query, returned as seconds in a double.
 */
#include "devices/process_times.h"

#include <sys/resource.h>
#include <time.h>

namespace cwsuite {

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // 1.7 s user plus 0.6 s system: 1 + 1300000 / 1e6 = 2.3.
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallClockSeconds() {
  timespec wall{};
  // This clock can be set back, so differences may be negative.
  clock_gettime(CLOCK_REALTIME, &wall);
  return static_cast<double>(wall.tv_sec) +
         static_cast<double>(wall.tv_nsec) / 1e9;
}

}  // namespace cwsuite
