// The fading: within its depth, really wandering, the same in any split of
// the timeline, and set by its seed.
#include "core/sound/fading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 8000;

TEST(FadingTest, WandersBetweenFullStrengthAndItsDepth) {
  const cwsuite::Fading fading(kRate, 5, 3);
  double least = 1, most = 0;
  // 97 samples are about 12 ms, fine enough against a period of 5 s to come close to the extremes
  // without reading all 480,000 gains.
  for (std::int64_t n = 0; n < 60 * kRate; n += 97) {
    const double g = fading.gainAt(n);
    least = std::min(least, g);
    most = std::max(most, g);
  }
  // The depth is in decibels of amplitude, where 20 dB is a factor of ten.
  const double depth = std::pow(10.0, -cwsuite::Fading::kDepthDb / 20);
  EXPECT_GE(least, depth);
  EXPECT_LE(most, 1.0);
  // Over twelve periods it goes most of the way down and back up.
  EXPECT_LT(least, 3 * depth);
  EXPECT_GT(most, 0.8);
}

TEST(FadingTest, AppliesTheSameGainsInAnySplitOfTheTimeline) {
  const cwsuite::Fading fading(kRate, 1, 9);
  const std::int64_t first = -1000, count = 3 * kRate;
  // A signal of ones turns into the gains themselves when the fading is applied. The start at
  // -1000 covers places before zero as well.
  std::vector<float> whole(static_cast<std::size_t>(count), 1.0f);
  fading.apply(first, whole);
  for (std::int64_t block : {1, 63, 64, 65, 1000}) {
    SCOPED_TRACE(block);
    std::vector<float> split(static_cast<std::size_t>(count), 1.0f);
    for (std::int64_t at = 0; at < count; at += block) {
      const auto n = std::min(block, count - at);
      fading.apply(first + at, std::span<float>(split).subspan(
                                   static_cast<std::size_t>(at),
                                   static_cast<std::size_t>(n)));
    }
    // Compared exactly, not nearly: a gain must depend on its place in the timeline alone, or
    // block edges would show.
    EXPECT_EQ(split, whole);
  }
  for (std::int64_t n :
       {first, first + 1, std::int64_t{0}, std::int64_t{777}}) {
    // Place n is at index n - first, so place 0 is at index 1000.
    EXPECT_FLOAT_EQ(whole[static_cast<std::size_t>(n - first)],
                    static_cast<float>(fading.gainAt(n)));
  }
}

TEST(FadingTest, TheSeedSetsThePath) {
  const cwsuite::Fading a(kRate, 10, 1), b(kRate, 10, 1), c(kRate, 10, 2);
  double apart = 0;
  for (std::int64_t n = 0; n < 10 * kRate; n += 1000) {
    EXPECT_EQ(a.gainAt(n), b.gainAt(n));
    apart = std::max(apart, std::abs(a.gainAt(n) - c.gainAt(n)));
  }
  // Two paths may cross, so the seeds need only differ clearly at one of the places read.
  EXPECT_GT(apart, 0.1);
}

}  // namespace
