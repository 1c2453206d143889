// A station's hand on the key: text keyed at its own speed and weighting,
// with standard gaps (3 and 7 units), into marks on a sound timeline. A
// simulated station sends this way; the user's own sending goes through the
// sender and the tone sequencer instead. Values and a random generator of its
// own; one thread at a time.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "platform/ticks.h"

namespace cwsuite {

// One key-down: the tone sounds from start to end.
struct KeyedMark {
  Ticks start{0};
  Ticks end{0};
  bool operator==(const KeyedMark&) const = default;
};

struct StationFist {
  float wordsPerMinute = 25;
  // Percent of a dot and its silence that is tone: 50 is standard; above it
  // every mark is longer and every silence shorter by the same time.
  double weighting = 50;
  // A hand's spread: each mark and silence is longer or shorter by up to this
  // fraction of a unit (0: exact machine keying).
  double jitter = 0;
  std::uint64_t seed = 0;
};

// Bounds the keyer holds a fist to.
inline constexpr double kLightestWeighting = 25;
inline constexpr double kHeaviestWeighting = 75;
inline constexpr double kMostJitter = 0.3;

class StationKeyer {
 public:
  // alphabet must outlive this object.
  StationKeyer(const MorseAlphabet& alphabet, const StationFist& fist);

  // The marks of `text` from `start`, appended to `marks`. Returns where the
  // text ends: after its last element's silence and the character gap (or
  // the word gap after a trailing space). Characters the alphabet has no row
  // for are left out.
  Ticks key(std::string_view text, Ticks start, std::vector<KeyedMark>& marks);

  // The unit (one dot at weighting 50): 1.2 s over the speed.
  Ticks unit() const { return unit_; }

 private:
  Ticks spread(Ticks length);

  const MorseAlphabet* alphabet_;
  StationFist fist_;
  Ticks unit_;
  Ticks heavier_;  // what weighting adds to a mark and takes from a silence
  std::mt19937_64 random_;
};

}  // namespace cwsuite
