/*
 * Turns text into key-down and key-up times shaped by a station's speed, weighting and jitter. key
 * carries a running time through the text, appends one mark per element and returns the time after
 * the last gap. The random state runs on from call to call, so jittered times depend on the calls
 * made before.
 */
#include "core/morse/station_keyer.h"

#include <algorithm>
#include <chrono>

namespace cwsuite {

StationKeyer::StationKeyer(const MorseAlphabet& alphabet,
                           const StationFist& fist)
    : alphabet_(&alphabet), fist_(fist), random_(fist.seed) {
  const double wpm = std::max(1.0f, fist.wordsPerMinute);
  unit_ = std::chrono::duration_cast<Ticks>(
      std::chrono::duration<double>(1.2 / wpm));
  const double weighting =
      std::clamp(fist.weighting, kLightestWeighting, kHeaviestWeighting);
  // A weighting of 50 shifts nothing; 55 would give 0.1 unit, making a dot 1.1 units and its gap
  // 0.9, so the pair still lasts 2.
  heavier_ = unit_ * ((weighting - 50) / 50);
  fist_.jitter = std::clamp(fist.jitter, 0.0, kMostJitter);
}

Ticks StationKeyer::spread(Ticks length) {
  if (fist_.jitter <= 0) return length;
  std::uniform_real_distribution<double> off(-fist_.jitter, fist_.jitter);
  return length + unit_ * off(random_);
}

Ticks StationKeyer::key(std::string_view text, Ticks start,
                        std::vector<KeyedMark>& marks) {
  Ticks at = start;
  for (const char c : text) {
    const Lookup found = alphabet_->lookupCharacter(static_cast<unsigned char>(c));
    if (found.kind == Lookup::Kind::kWordGap) {
      // A character gap is there already: four units make it seven.
      at += spread(unit_ * 4);
      continue;
    }
    if (found.kind != Lookup::Kind::kRow) continue;
    for (const char element : alphabet_->code(found.row)) {
      const Ticks mark =
          spread((element == '-' ? unit_ * 3 : unit_) + heavier_);
      marks.push_back({at, at + mark});
      at += mark + spread(unit_ - heavier_);
    }
    // One unit of silence already followed the last element; two more make a character gap of
    // three.
    at += spread(unit_ * 2);
  }
  return at;
}

}  // namespace cwsuite
