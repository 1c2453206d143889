#include "core/sound/samples.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace cwsuite {
namespace {

TEST(SamplesTest, TimelinePositionsBecomeSamplesAtTheRate) {
  struct Case {
    double ticks;
    int rate;
    double position;
    std::int64_t rounded;
  };
  const Case cases[] = {
      {0, 48000, 0, 0},
      {18.2, 48000, 48000, 48000},  // one second
      {18.2, 8000, 8000, 8000},
      {1.092, 48000, 2880, 2880},  // a dot at 20 wpm: 60 ms
      // To the nearest sample.
      {18.2 * 1.51 / 48000, 48000, 1.51, 2},
      {18.2 * 1.49 / 48000, 48000, 1.49, 1},
      // Ten hours of timeline: still on the exact sample.
      {18.2 * 36000, 48000, 48000.0 * 36000, 48000LL * 36000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ticks) + " ticks at " +
                 std::to_string(c.rate));
    EXPECT_NEAR(samplePosition(Ticks(c.ticks), c.rate), c.position,
                1e-9 * (1 + c.position));
    EXPECT_EQ(sampleAt(Ticks(c.ticks), c.rate), c.rounded);
  }
}

TEST(SamplesTest, ClockSpansCountWholeSamplesRoundedDown) {
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  EXPECT_EQ(samplesIn(milliseconds(20), 48000), 960);
  EXPECT_EQ(samplesIn(nanoseconds(20'833), 48000), 0);  // just under one
  EXPECT_EQ(samplesIn(nanoseconds(20'834), 48000), 1);
  EXPECT_EQ(timeOfSamples(48000, 48000), std::chrono::seconds(1));
  EXPECT_EQ(timeOfSamples(1, 48000), nanoseconds(20'833));
  for (const std::int64_t n : {0LL, 1LL, 479LL, 48000LL, 172'800'000LL}) {
    SCOPED_TRACE(n);
    // A sample's time lies within it: converting back finds the sample.
    EXPECT_EQ(samplesIn(timeOfSamples(n, 48000) + nanoseconds(1), 48000), n);
  }
}

}  // namespace
}  // namespace cwsuite
