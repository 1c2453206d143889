// Rendered samples as 16-bit PCM: full scale maps to +-32767, values beyond
// it are clipped rather than wrapped, and each value rounds to the nearest
// step.
#include "core/sound/pcm16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(Pcm16Test, ScalesClipsAndRounds) {
  struct Case {
    float in;
    std::int16_t out;
  };
  const Case cases[] = {
      {0.0f, 0},         {1.0f, 32767},      {-1.0f, -32767},
      {0.5f, 16384},     {-0.5f, -16384},    {1.5f, 32767},
      {-7.0f, -32767},   {1.4f / 32767, 1},  {1.6f / 32767, 2},
      {-1.6f / 32767, -2},
  };
  std::vector<float> in;
  for (const Case& c : cases) in.push_back(c.in);
  std::vector<std::int16_t> out(in.size() + 1, 99);
  cwsuite::toPcm16(in, out);
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(cases[i].in);
    EXPECT_EQ(out[i], cases[i].out);
  }
  // Nothing past the input is touched.
  EXPECT_EQ(out.back(), 99);
}

TEST(Pcm16Test, RoundsEveryStepAndEveryTieAsLrintDoes) {
  // Around every one of the 65535 steps: the step, the ties half a step
  // either side (to even), and the floats just beside each.
  std::vector<float> in;
  for (int step = -32768; step <= 32768; ++step) {
    for (double offset : {-0.5, 0.0, 0.5}) {
      const auto x = static_cast<float>((step + offset) / 32767);
      in.push_back(x);
      in.push_back(std::nextafter(x, 2.0f));
      in.push_back(std::nextafter(x, -2.0f));
    }
  }
  std::vector<std::int16_t> out(in.size());
  cwsuite::toPcm16(in, out);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto expected = static_cast<std::int16_t>(
        std::lrint(std::clamp(in[i], -1.0f, 1.0f) * 32767));
    if (out[i] != expected && wrong++ < 5) {
      ADD_FAILURE() << in[i] << " gave " << out[i] << ", not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
