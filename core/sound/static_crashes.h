// Static crashes (QRN): bursts of noise from distant lightning, arriving at
// random with a sharp start and a decay of tens of milliseconds. A pure
// function of the sample and the seed, so any stretch of the timeline
// renders the same. Any thread (const).
#pragma once

#include <cstdint>
#include <span>

namespace cwsuite {

class StaticCrashes {
 public:
  // Each slot of this length holds at most one crash.
  static constexpr double kSlotSeconds = 0.25;
  // perMinute > 0: crashes a minute on average; peak: the loudest's peak.
  StaticCrashes(int rate, double perMinute, double peak, std::uint64_t seed);

  // Adds samples [first, first + out.size()) of the crashes to out.
  void addTo(std::int64_t first, std::span<float> out) const;

 private:
  struct Crash {
    bool present = false;
    std::int64_t start = 0;
    double peak = 0;
    double decay = 0;  // samples to fall by e
  };
  Crash crashIn(std::int64_t slot) const;

  int rate_;
  std::int64_t slotSamples_;
  double chance_;  // of a crash in one slot
  double peak_;
  std::uint64_t seed_;
};

}  // namespace cwsuite
