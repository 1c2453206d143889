/*
 * Compares the wall-clock and CPU-time readings with the std::chrono clocks, within set
 * tolerances.
 */
#include "devices/process_times.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cwsuite {
namespace {

TEST(ProcessTimesTest, WallClockIsSecondsSinceTheUnixEpoch) {
  const double expected =
      std::chrono::duration<double>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The clocks are read one after the other; 5 s allows for a pause between them and still shows a
  // wrong epoch or unit.
  EXPECT_NEAR(wallClockSeconds(), expected, 5.0);
}

TEST(ProcessTimesTest, CpuTimeCountsABusyLoopAndNoMoreThanItsWallTime) {
  const double cpuStart = processCpuSeconds();
  const auto wallStart = std::chrono::steady_clock::now();
  volatile unsigned long spins = 0;
  while (std::chrono::steady_clock::now() - wallStart <
         std::chrono::milliseconds(30)) {
    spins = spins + 1;
  }
  const double cpu = processCpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(
                          std::chrono::steady_clock::now() - wallStart)
                          .count();
  // cpuStart is read just before wallStart, so the CPU span can begin slightly earlier; the 10 ms
  // below cover that.
  EXPECT_GT(cpu, 0.0);
  // One thread runs here (gtest starts none).
  EXPECT_LE(cpu, wall + 0.01);
}

}  // namespace
}  // namespace cwsuite
