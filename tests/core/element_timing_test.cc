#include "core/morse/element_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace cwsuite {
namespace {

// A duration of the timing as the 32-bit real it was computed as (exact).
float ticksOf(Ticks duration) { return static_cast<float>(duration.count()); }

ElementTiming timed(float wordsPerMinute) {
  ElementTiming t;
  t.wordsPerMinute = wordsPerMinute;
  computeTiming(t);
  return t;
}

TEST(ElementTimingTest, MatchesTheWorkedDurations) {
  struct Row {
    float wpm, characterSpeed, dot, dash, unit, betweenCharacters, betweenWords;
  };
  // Ticks of 1/18.2 s; the last two columns are dot + 2 units and dot + 8
  // units.
  const Row rows[] = {
      {5, 13, 1.68f, 5.04f, 19.152f, 39.984f, 154.896f},
      {10, 13, 1.68f, 5.04f, 4.956f, 11.592f, 41.328f},
      {12.5f, 13, 1.68f, 5.04f, 2.1168f, 5.9136f, 18.6144f},
      {13, 13, 1.68f, 5.04f, 1.68f, 5.04f, 15.12f},
      {17.5f, 17.5f, 1.248f, 3.744f, 1.248f, 3.744f, 11.232f},
      {20, 20, 1.092f, 3.276f, 1.092f, 3.276f, 9.828f},
      {40, 40, 0.546f, 1.638f, 0.546f, 1.638f, 4.914f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.wpm) + " wpm");
    const ElementTiming t = timed(r.wpm);
    EXPECT_EQ(t.wordsPerMinute, r.wpm);
    EXPECT_EQ(t.characterSpeed, r.characterSpeed);
    EXPECT_FLOAT_EQ(ticksOf(t.dot), r.dot);
    EXPECT_FLOAT_EQ(ticksOf(t.dash), r.dash);
    EXPECT_FLOAT_EQ(ticksOf(t.unit), r.unit);
    EXPECT_NEAR((t.dot + t.characterGap).count(), r.betweenCharacters, 1e-4);
    EXPECT_NEAR((t.dot + t.characterGap + t.wordGap).count(), r.betweenWords,
                1e-4);
    // The gaps are 32-bit products of the unit, as the dash is of the dot,
    // held as they were rounded to 32 bits.
    EXPECT_EQ(t.characterGap.count(), double{2.0f * ticksOf(t.unit)});
    EXPECT_EQ(t.wordGap.count(), double{6.0f * ticksOf(t.unit)});
    EXPECT_EQ(t.dash.count(), double{3.0f * ticksOf(t.dot)});
  }
}

TEST(ElementTimingTest, DurationsKeepTheirFraction) {
  // 1.092 ticks is not a whole tick: rounding would make a 20 wpm dot 1 tick.
  const ElementTiming t = timed(20);
  EXPECT_GT(ticksOf(t.dot), 1.09f);
  EXPECT_LT(ticksOf(t.dot), 1.093f);
  EXPECT_NE(ticksOf(t.dot), std::round(ticksOf(t.dot)));
}

TEST(ElementTimingTest, UnitGrowsSmoothlyBelowThirteenWhileTheDotStays) {
  // 14 -> 13 -> 12 wpm, as the live controls step the speed down.
  ElementTiming t;
  const float expectedUnits[] = {1.56f, 1.68f, 2.59f};
  float wpm = 14;
  for (const float unit : expectedUnits) {
    SCOPED_TRACE(std::to_string(wpm) + " wpm");
    t.wordsPerMinute = wpm;
    computeTiming(t);
    EXPECT_FLOAT_EQ(ticksOf(t.unit), unit);
    EXPECT_FLOAT_EQ(ticksOf(t.dot), wpm >= 13 ? 21.84f / wpm : 1.68f);
    wpm -= 1;
  }
  // Both branches meet at 13: the unit equals the dot there, bit for bit.
  const ElementTiming at13 = timed(13);
  EXPECT_EQ(ticksOf(at13.unit), ticksOf(at13.dot));
  const ElementTiming justBelow = timed(std::nextafter(13.0f, 0.0f));
  EXPECT_EQ(ticksOf(justBelow.dot), ticksOf(at13.dot));
  EXPECT_GE(ticksOf(justBelow.unit), ticksOf(at13.unit));
  EXPECT_LT(ticksOf(justBelow.unit), ticksOf(at13.unit) * 1.0001f);
}

TEST(ElementTimingTest, SpeedsBelowOneAreTimedAsOneWordPerMinute) {
  const ElementTiming one = timed(1);
  // 1.68 x ((13 / 1 - 1) x 13 + 2) / 2
  EXPECT_FLOAT_EQ(ticksOf(one.unit), 132.72f);
  const float speeds[] = {0.5f,
                          0.0f,
                          -0.0f,
                          -3.0f,
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float wpm : speeds) {
    SCOPED_TRACE(std::to_string(wpm) + " wpm");
    const ElementTiming t = timed(wpm);
    EXPECT_EQ(t.characterSpeed, 13.0f);
    EXPECT_EQ(ticksOf(t.dot), ticksOf(one.dot));
    EXPECT_EQ(ticksOf(t.dash), ticksOf(one.dash));
    EXPECT_EQ(ticksOf(t.unit), ticksOf(one.unit));
    // The speed as entered is kept: the status line shows what was typed.
    if (!std::isnan(wpm)) {
      EXPECT_EQ(t.wordsPerMinute, wpm);
    }
  }
}

TEST(ElementTimingTest, RecomputingOverwritesEveryDerivedField) {
  ElementTiming t = timed(5);
  t.wordsPerMinute = 40;
  computeTiming(t);
  EXPECT_EQ(t.characterSpeed, 40.0f);
  EXPECT_FLOAT_EQ(ticksOf(t.dot), 0.546f);
  EXPECT_FLOAT_EQ(ticksOf(t.dash), 1.638f);
  EXPECT_FLOAT_EQ(ticksOf(t.unit), 0.546f);
}

TEST(ElementTimingTest, GapsOfEachSpacing) {
  struct Row {
    float wpm;
    Spacing spacing;
    float ratio;
    float dot, characterGap, wordGap;  // ticks
  };
  const Row rows[] = {
      // Classic: 2 and 6 units after the element's dot, the 13 wpm shape.
      {5, Spacing::kClassic, 0, 1.68f, 2 * 19.152f, 6 * 19.152f},
      {20, Spacing::kClassic, 0, 1.092f, 2 * 1.092f, 6 * 1.092f},
      // Standard: characters at the speed given, 2 and 4 units after the dot.
      {5, Spacing::kStandard, 0, 4.368f, 2 * 4.368f, 4 * 4.368f},
      {20, Spacing::kStandard, 0, 1.092f, 2 * 1.092f, 4 * 1.092f},
      // An effective speed equal to the speed: the standard gaps.
      {20, Spacing::kClassic, 1, 1.092f, 2 * 1.092f, 4 * 1.092f},
      // 20/10: ta = (1200 - 372) / 200 s = 4.14 s = 75.348 ticks.
      {20, Spacing::kClassic, 0.5f, 1.092f, 3 * 75.348f / 19 - 1.092f,
       4 * 75.348f / 19},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.wpm) + " wpm, ratio " + std::to_string(r.ratio));
    ElementTiming t;
    t.wordsPerMinute = r.wpm;
    t.spacing = r.spacing;
    t.effectiveRatio = r.ratio;
    computeTiming(t);
    EXPECT_FLOAT_EQ(ticksOf(t.dot), r.dot);
    EXPECT_FLOAT_EQ(ticksOf(t.characterGap), r.characterGap);
    EXPECT_FLOAT_EQ(ticksOf(t.wordGap), r.wordGap);
  }
}

}  // namespace
}  // namespace cwsuite
