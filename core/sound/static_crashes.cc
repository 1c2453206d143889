/*
 * Renders static crashes without keeping any state between calls. The timeline is cut into slots,
 * and hashing the seed with the slot number decides whether a slot has a crash and where, how loud
 * and how long it is. addTo works out again each slot that can reach the block asked for, so
 * neighbouring blocks join without a seam whatever order they are rendered in.
 */
#include "core/sound/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace cwsuite {
namespace {

// A crash is over (below 1/1000 of its peak) after this many decays.
constexpr double kDecaysLong = 7;
// addTo looks back seven times this, 0.56 s, so a decay drawn longer than this would lose its tail
// at block starts.
constexpr double kLongestDecaySeconds = 0.08;

// splitmix64's finaliser: a well-mixed value from any key.
std::uint64_t mix(std::uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, giving a value from 0 up to but not
// including 1.
double unit(std::uint64_t z) {
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

}  // namespace

StaticCrashes::StaticCrashes(int rate, double perMinute, double peak,
                             std::uint64_t seed)
    : rate_(rate),
      slotSamples_(static_cast<std::int64_t>(kSlotSeconds * rate)),
      chance_(std::min(1.0, perMinute * kSlotSeconds / 60)),
      peak_(peak),
      seed_(mix(seed ^ 0x5bd1e995ULL)) {}

StaticCrashes::Crash StaticCrashes::crashIn(std::int64_t slot) const {
  const std::uint64_t key = mix(seed_ ^ static_cast<std::uint64_t>(slot));
  Crash crash;
  if (unit(key) >= chance_) return crash;
  crash.present = true;
  const std::uint64_t more = mix(key);
  crash.start = slot * slotSamples_ +
                static_cast<std::int64_t>(unit(more) * static_cast<double>(slotSamples_));
  // Most crashes are faint; a few are loud.
  const double loudness = unit(mix(more));
  // Squaring pushes the values down: a draw of 0.5 gives a quarter of the full peak.
  crash.peak = peak_ * loudness * loudness;
  crash.decay = (0.01 + unit(mix(more + 1)) * (kLongestDecaySeconds - 0.01)) * rate_;
  return crash;
}

void StaticCrashes::addTo(std::int64_t first, std::span<float> out) const {
  const std::int64_t last = first + static_cast<std::int64_t>(out.size());
  const auto longest =
      static_cast<std::int64_t>(kDecaysLong * kLongestDecaySeconds * rate_);
  // Rounds down for negative samples too: with slots of 12000, sample -1 is in slot -1, where
  // plain division would give 0.
  auto slotOf = [this](std::int64_t n) {
    return n >= 0 ? n / slotSamples_ : -((-n + slotSamples_ - 1) / slotSamples_);
  };
  for (std::int64_t slot = slotOf(first - longest); slot <= slotOf(last); ++slot) {
    const Crash crash = crashIn(slot);
    if (!crash.present) continue;
    const std::int64_t from = std::max(first, crash.start);
    const std::int64_t to = std::min(
        last, crash.start + static_cast<std::int64_t>(kDecaysLong * crash.decay));
    for (std::int64_t n = from; n < to; ++n) {
      // White noise from the sample number itself, under the decay.
      const double noise = 2 * unit(mix(seed_ + static_cast<std::uint64_t>(n))) - 1;
      const double gain =
          crash.peak * std::exp(-static_cast<double>(n - crash.start) / crash.decay);
      out[static_cast<std::size_t>(n - first)] += static_cast<float>(gain * noise);
    }
  }
}

}  // namespace cwsuite
