/*
 * Checks the random arithmetic bit for bit: a 24-bit state stepped by a linear congruence and
 * turned into a fraction, a seed taken from the bits of a double, and a row chosen from a
 * fraction. The caller owns the state, and randomFraction and seedRandom change it in place, so
 * the tests share nothing. Seeding replaces the upper 16 bits and leaves the low byte of the
 * earlier state.
 */
#include "practice/random_groups.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cwsuite::practice {
namespace {

TEST(RandomFractionTest, FirstFractionFromTheStartStateIsExact) {
  std::uint32_t state = kRandomStartState;
  EXPECT_EQ(randomFraction(state), 11837123.0f / 16777216.0f);
  EXPECT_EQ(state, 11837123u);
}

TEST(RandomFractionTest, FollowsTheCongruenceModulo2To24) {
  // Computed independently in 64 bits; the state must never leave 24 bits.
  std::uint32_t state = kRandomStartState;
  std::uint64_t expected = kRandomStartState;
  for (int i = 0; i < 10000; ++i) {
    // Both factors are below 2^24, so the product stays below 2^48 and fits in 64 bits.
    expected = (expected * 16598013u + 12820163u) % (1u << 24);
    const float f = randomFraction(state);
    ASSERT_EQ(state, expected) << "draw " << i;
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    // Exact equality holds because a float has 24 significant bits, enough for each state.
    ASSERT_EQ(f * 16777216.0f, static_cast<float>(expected));
  }
}

TEST(SeedRandomTest, UsesTheTopTwoWordsOfTheDoubleAndKeepsTheLowByte) {
  struct Case {
    const char* name;
    std::uint32_t before;
    double seed;
    std::uint32_t after;
  };
  const Case cases[] = {
      {"zero", kRandomStartState, 0.0, 0x000000},
      {"one", kRandomStartState, 1.0, 0x3FF000},
      // 59 = 0x404D800000000000: 0x404D ^ 0x8000 = 0xC04D.
      {"fifty-nine", kRandomStartState, 59.0, 0xC04D00},
      // 0.5 = 0x3FE0000000000000.
      {"low byte kept", 0x0500AB, 0.5, 0x3FE0AB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t state = c.before;
    seedRandom(state, c.seed);
    EXPECT_EQ(state, c.after);
  }
}

TEST(SeedRandomTest, SixtySecondsGiveSixtyDifferentSequences) {
  std::uint32_t firsts[60];
  for (int s = 0; s < 60; ++s) {
    std::uint32_t state = kRandomStartState;
    seedRandom(state, s);
    randomFraction(state);
    firsts[s] = state;
    for (int t = 0; t < s; ++t)
      ASSERT_NE(firsts[t], firsts[s]) << s << " and " << t;
  }
}

TEST(RandomRowTest, RoundsHalfToEvenAtTheEnds) {
  struct Case {
    float fraction;
    int size;
    int row;
  };
  const Case cases[] = {
      {0.0f, 49, 0},
      {1.0f / 96 - 1.0f / 16777216, 49, 0},
      // These products round to exactly n + 0.5 in single precision.
      {1.0f / 96, 49, 0},  // 0.5: to the even row 0
      {3.0f / 96, 49, 2},  // 1.5: up to 2
      {5.0f / 96, 49, 2},  // 2.5: down to 2
      {47.5f / 48 - 1.0f / 16777216, 49, 47},
      {47.5f / 48, 49, 48},
      {16777215.0f / 16777216, 49, 48},
      {1.0f / 80 - 1.0f / 16777216, 41, 0},
      {39.5f / 40, 41, 40},
      {16777215.0f / 16777216, 41, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fraction << " of " << c.size);
    // The fraction is scaled by size - 1 and rounded: 47.5 / 48 with 49 rows gives 47.5, a tie
    // that goes to the even row 48, the last one.
    EXPECT_EQ(randomRow(c.fraction, c.size), c.row);
  }
}

}  // namespace
}  // namespace cwsuite::practice
