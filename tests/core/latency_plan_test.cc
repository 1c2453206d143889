// The latency plan on given times: a fixed latency held within its bounds,
// an adaptive one that grows after underruns up to its most and shrinks back
// one step per quiet spell, and the period inside the fill.
#include "core/sound/latency_plan.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using cwsuite::LatencyPlan;
using cwsuite::Nanos;
using cwsuite::TimePoint;

TEST(LatencyPlanTest, AFixedLatencyIsHeldWithinItsBoundsAndNeverMoves) {
  struct Case {
    Nanos asked;
    Nanos held;
  };
  for (const Case& c : {Case{5ms, 5ms}, Case{40ms, 40ms}, Case{500ms, 500ms},
                        Case{1ms, 5ms}, Case{900ms, 500ms}}) {
    SCOPED_TRACE(c.asked.count());
    LatencyPlan plan(c.asked);
    EXPECT_FALSE(plan.adaptive());
    EXPECT_EQ(plan.wanted(), c.held);
    EXPECT_EQ(plan.longest(), c.held);
    const TimePoint t0(100s);
    plan.pass(t0);
    plan.underrun(t0 + 1s);
    plan.pass(t0 + 2min);
    EXPECT_EQ(plan.wanted(), c.held);
  }
}

TEST(LatencyPlanTest, ThePeriodSitsInsideTheFill) {
  for (const Nanos latency : {5ms, 8ms, 15ms, 100ms}) {
    SCOPED_TRACE(latency.count());
    const LatencyPlan plan(latency);
    EXPECT_LE(plan.period() * 2, LatencyPlan::fillOf(latency));
    EXPECT_LE(plan.period(), LatencyPlan::kLongestPeriod);
    EXPECT_GT(plan.period(), Nanos(0));
  }
  EXPECT_EQ(LatencyPlan().period(),
            std::min(LatencyPlan::kLongestPeriod,
                     LatencyPlan::fillOf(LatencyPlan::kAdaptiveShortest) / 2));
}

TEST(LatencyPlanTest, AdaptiveGrowsAfterEachUnderrunUpToItsMost) {
  LatencyPlan plan;
  ASSERT_TRUE(plan.adaptive());
  EXPECT_EQ(plan.wanted(), LatencyPlan::kAdaptiveShortest);
  EXPECT_EQ(plan.longest(), LatencyPlan::kAdaptiveLongest);
  TimePoint t(100s);
  plan.pass(t);
  plan.underrun(t += 1s);
  EXPECT_EQ(plan.wanted(), LatencyPlan::kAdaptiveShortest + LatencyPlan::kGrowth);
  plan.underrun(t += 1s);
  EXPECT_EQ(plan.wanted(),
            LatencyPlan::kAdaptiveShortest + 2 * LatencyPlan::kGrowth);
  for (int i = 0; i < 100; ++i) plan.underrun(t += 10ms);
  EXPECT_EQ(plan.wanted(), LatencyPlan::kAdaptiveLongest);
}

TEST(LatencyPlanTest, AdaptiveShrinksOneStepPerQuietSpellBackToItsStart) {
  LatencyPlan plan;
  TimePoint t(100s);
  plan.pass(t);
  plan.underrun(t);
  const Nanos grown = plan.wanted();
  // Just short of a quiet spell: no change.
  plan.pass(t + LatencyPlan::kQuietSpell - 1ms);
  EXPECT_EQ(plan.wanted(), grown);
  plan.pass(t + LatencyPlan::kQuietSpell);
  EXPECT_EQ(plan.wanted(), grown - LatencyPlan::kShrink);
  // The next step needs a whole spell more, not just another pass.
  plan.pass(t + LatencyPlan::kQuietSpell + 1s);
  EXPECT_EQ(plan.wanted(), grown - LatencyPlan::kShrink);
  // An underrun starts the spell again.
  const TimePoint again = t + LatencyPlan::kQuietSpell + 10s;
  plan.underrun(again);
  EXPECT_EQ(plan.wanted(), grown - LatencyPlan::kShrink + LatencyPlan::kGrowth);
  plan.pass(again + LatencyPlan::kQuietSpell - 1ms);
  EXPECT_EQ(plan.wanted(), grown - LatencyPlan::kShrink + LatencyPlan::kGrowth);
  // Long quiet: back to the start and no further.
  TimePoint later = again;
  for (int i = 0; i < 100; ++i) plan.pass(later += LatencyPlan::kQuietSpell);
  EXPECT_EQ(plan.wanted(), LatencyPlan::kAdaptiveShortest);
}

TEST(LatencyPlanTest, AnAdaptivePlanWithItsOwnFloorStartsAndShrinksBackThere) {
  LatencyPlan plan(Nanos(0), LatencyPlan::kServerShortest);
  ASSERT_TRUE(plan.adaptive());
  EXPECT_EQ(plan.wanted(), LatencyPlan::kServerShortest);
  EXPECT_LE(plan.period() * 2, LatencyPlan::fillOf(LatencyPlan::kServerShortest));
  TimePoint t(100s);
  plan.pass(t);
  plan.underrun(t);
  EXPECT_EQ(plan.wanted(), LatencyPlan::kServerShortest + LatencyPlan::kGrowth);
  for (int i = 0; i < 100; ++i) plan.pass(t += LatencyPlan::kQuietSpell);
  EXPECT_EQ(plan.wanted(), LatencyPlan::kServerShortest);
  // A fixed latency ignores the floor.
  EXPECT_EQ(LatencyPlan(15ms, LatencyPlan::kServerShortest).wanted(), 15ms);
}

}  // namespace
