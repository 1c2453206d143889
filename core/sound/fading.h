// A slow fading of the signal, as a path through the ionosphere gives it:
// two slow cosines of unrelated periods, with phases from a seed, make the
// level wander between full strength and kDepthDb below it. A pure function
// of the sample, so any stretch of the timeline renders the same. Any thread
// (const).
#pragma once

#include <cstdint>
#include <span>

namespace cwsuite {

class Fading {
 public:
  static constexpr double kDepthDb = 20;
  // periodSeconds > 0: the main period of the fading.
  Fading(int rate, double periodSeconds, std::uint64_t seed);

  // The gain (0 < gain <= 1) at a sample of the timeline.
  double gainAt(std::int64_t sample) const;
  // Multiplies samples [first, first + out.size()) of the timeline by their
  // gains; the same as gainAt() sample by sample.
  void apply(std::int64_t first, std::span<float> out) const;

 private:
  double gainOnGrid(std::int64_t point) const;

  int rate_;
  double period_;
  double phase1_;
  double phase2_;
};

}  // namespace cwsuite
