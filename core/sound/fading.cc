#include "core/sound/fading.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace cwsuite {
namespace {

// The gain is computed every kGrid samples and joined linearly between: the
// fastest fading (1 s) changes by far less than a step of 16-bit audio there.
constexpr std::int64_t kGrid = 64;
// The second cosine's period, against the first: the golden ratio never
// lets the two line up into a plain repeating pattern.
constexpr double kSecondPeriod = 1 / std::numbers::phi;

}  // namespace

Fading::Fading(int rate, double periodSeconds, std::uint64_t seed)
    : rate_(rate), period_(periodSeconds) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
  phase1_ = phase(random);
  phase2_ = phase(random);
}

double Fading::gainOnGrid(std::int64_t point) const {
  const double t = static_cast<double>(point * kGrid) / rate_;
  const double w = 2 * std::numbers::pi * t / period_;
  // depth in [0, 1]: 0 full strength, 1 the deepest fade.
  const double depth =
      0.5 - 0.5 * (0.7 * std::cos(w + phase1_) +
                   0.3 * std::cos(w / kSecondPeriod + phase2_));
  return std::pow(10.0, -kDepthDb * depth / 20);
}

namespace {

std::int64_t gridPointAtOrBefore(std::int64_t sample) {
  return sample >= 0 ? sample / kGrid : -((-sample + kGrid - 1) / kGrid);
}

}  // namespace

double Fading::gainAt(std::int64_t sample) const {
  const std::int64_t point = gridPointAtOrBefore(sample);
  const double frac = static_cast<double>(sample - point * kGrid) / kGrid;
  return gainOnGrid(point) * (1 - frac) + gainOnGrid(point + 1) * frac;
}

void Fading::apply(std::int64_t first, std::span<float> out) const {
  const std::int64_t last = first + static_cast<std::int64_t>(out.size());
  std::int64_t point = gridPointAtOrBefore(first);
  double before = gainOnGrid(point);
  for (std::int64_t n = first; n < last; ++point) {
    const double after = gainOnGrid(point + 1);
    const std::int64_t end = std::min(last, (point + 1) * kGrid);
    for (; n < end; ++n) {
      const double frac = static_cast<double>(n - point * kGrid) / kGrid;
      out[static_cast<std::size_t>(n - first)] *=
          static_cast<float>(before * (1 - frac) + after * frac);
    }
    before = after;
  }
}

}  // namespace cwsuite
