/*
 * Checks the arithmetic that turns a keying rate into step counts, comparing floats exactly
 * because the expected counts are whole numbers. The caller sets keyingRate and weightFactor, and
 * computeKeyerTiming then writes the counts into the same struct. With weighting, weightFactorOf
 * and weightedRate have to come first, since the rate they give determines the unit.
 * setParisTiming replaces the rate, marks and gaps but leaves the unit and the weight factor.
 */
#include "linesend/keyer_timing.h"

#include <gtest/gtest.h>

namespace cwsuite::linesend {
namespace {

struct Counts {
  float unit, dot, dash, letterGap, wordGap;
};

void expectCounts(const KeyerTiming& t, const Counts& c) {
  EXPECT_EQ(t.unitSteps, c.unit);
  EXPECT_EQ(t.dotSteps, c.dot);
  EXPECT_EQ(t.dashSteps, c.dash);
  EXPECT_EQ(t.letterGapSteps, c.letterGap);
  EXPECT_EQ(t.wordGapSteps, c.wordGap);
}

TEST(KeyerTimingTest, StepCountsFollowTheRateAndTruncateDownward) {
  struct Row {
    const char* name;
    float rate;
    Counts counts;
  } rows[] = {
      {"start rate 25", 25, {96, 96, 288, 192, 576}},
      {"20", 20, {120, 120, 360, 240, 720}},
      {"30", 30, {80, 80, 240, 160, 480}},
      {"99", 99, {24, 24, 72, 48, 144}},
      {"3", 3, {800, 800, 2400, 1600, 4800}},
      {"70: 34.28... truncated", 70, {34, 34, 102, 68, 204}},
      {"1.5, a fraction", 1.5f, {1600, 1600, 4800, 3200, 9600}},
      {"just above 1", 1.0001f, {2399, 2399, 7197, 4798, 14394}},
      {"2400 / 7 = 342.857", 7, {342, 342, 1026, 684, 2052}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyerTiming t;
    t.keyingRate = row.rate;
    computeKeyerTiming(t);
    expectCounts(t, row.counts);
  }
}

// The dot is the cut unit times the factor, cut again; the dash is three such dots, and the gaps
// stay at 2 and 6 plain units. At rate 22: unit 109, dot 109 x 1.1 = 119.9, so 119, dash 357.
TEST(KeyerTimingTest, WeightingLengthensMarksButNotTheGaps) {
  struct Row {
    const char* name;
    float weightedSpeed, percent;
    float rate;
    Counts counts;
  } rows[] = {
      {"25 % at 20", 20, 25, 25, {96, 120, 360, 192, 576}},
      {"0 % is no weighting", 20, 0, 20, {120, 120, 360, 240, 720}},
      {"100 % at 10", 10, 100, 20, {120, 240, 720, 240, 720}},
      {"10 % at 20: 1.1f x 20 just above 22",
       20,
       10,
       22,
       {109, 119, 357, 218, 654}},
      {"50 % at 33: 49.5 truncated", 33, 50, 49, {48, 72, 216, 96, 288}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KeyerTiming t;
    t.weightFactor = weightFactorOf(row.percent);
    t.keyingRate = weightedRate(row.weightedSpeed, t.weightFactor);
    EXPECT_EQ(t.keyingRate, row.rate);
    computeKeyerTiming(t);
    expectCounts(t, row.counts);
  }
}

TEST(KeyerTimingTest, WeightFactorIsComputedInSinglePrecision) {
  EXPECT_EQ(weightFactorOf(20), 0.2f + 1.0f);
  EXPECT_EQ(weightedRate(90, weightFactorOf(20)), 108);
  EXPECT_EQ(weightFactorOf(0), 1.0f);
  EXPECT_EQ(weightFactorOf(100), 2.0f);
  EXPECT_EQ(weightedRate(0.9f, 1.0f), 0);
  // Rounding goes down, not toward zero, which only a negative value can show.
  EXPECT_EQ(weightedRate(-3.5f, 1.0f), -4);
}

TEST(KeyerTimingTest, ParisTimingIgnoresWeightingAndKeepsTheUnit) {
  KeyerTiming t;
  t.keyingRate = 50;
  t.weightFactor = 1.5f;
  computeKeyerTiming(t);
  // Rate 50 gives a unit of 48, yet the gaps below are 2 and 6 times the 120 of rate 20.
  const float unitBefore = t.unitSteps;
  setParisTiming(t);
  EXPECT_EQ(t.keyingRate, 20);
  EXPECT_EQ(t.weightFactor, 1.5f);
  EXPECT_EQ(t.unitSteps, unitBefore);
  EXPECT_EQ(t.dotSteps, 120);
  EXPECT_EQ(t.dashSteps, 360);
  EXPECT_EQ(t.letterGapSteps, 240);
  EXPECT_EQ(t.wordGapSteps, 720);
}

}  // namespace
}  // namespace cwsuite::linesend
