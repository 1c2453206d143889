/*
 * Checks sleepUntil of both clocks against absolute deadlines: the manual clock jumps there
 * without waiting, the monotonic one really waits.
 */
#include "devices/monotonic_clock.h"

#include <gtest/gtest.h>

#include "tests/support/manual_clock.h"

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

TEST(ManualClockTest, SleepJumpsToTheDeadlineAndNeverBack) {
  ManualClock clock;
  const TimePoint start = clock.now();
  clock.sleepUntil(start + milliseconds(30));
  EXPECT_EQ(clock.now(), start + milliseconds(30));
  clock.sleepUntil(start + milliseconds(10));  // already passed
  EXPECT_EQ(clock.now(), start + milliseconds(30));
  clock.advance(milliseconds(5));
  EXPECT_EQ(clock.now(), start + milliseconds(35));
}

TEST(MonotonicClockTest, SleepsUntilAnAbsoluteDeadline) {
  MonotonicClock clock;
  const TimePoint deadline = clock.now() + milliseconds(20);
  clock.sleepUntil(deadline);
  // Only a lower bound is checked, as the scheduler may wake the thread any time after the
  // deadline.
  EXPECT_GE(clock.now(), deadline);
}

}  // namespace
}  // namespace cwsuite
