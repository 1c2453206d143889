// Readings for measurements (the benchmarks): the CPU time this process has
// used and the wall-clock time. Any thread.
#pragma once

namespace cwsuite {

// User and system CPU seconds of the whole process so far.
double processCpuSeconds();
// Seconds since the Unix epoch on the wall clock (CLOCK_REALTIME).
double wallClockSeconds();

}  // namespace cwsuite
