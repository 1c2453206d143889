// ElementTiming: dot, dash, spacing unit and the two gaps in clock ticks from
// the speed in words per minute. Classic spacing keeps the characters' 13 wpm
// shape below 13 wpm; standard spacing sends characters at the speed given
// with gaps of 3 and 7 units; an effective speed stretches the gaps so that
// PARIS takes 60/E seconds (Farnsworth). Values only; any thread.
#pragma once

#include "platform/ticks.h"

namespace cwsuite {

enum class Spacing {
  kClassic,   // character gap 3 units, word gap 9, 13 wpm characters below 13
  kStandard,  // character gap 3 units, word gap 7, at every speed
};

// The speeds are 32-bit reals, and the durations are computed from them in
// 32-bit reals, as the programs compute them (the stretched gaps of an
// effective speed in 64-bit ones, rounded to 32 bits); the durations are held
// as Ticks (exactly: a float is a double).
struct ElementTiming {
  float wordsPerMinute = 0;
  // How the gaps are laid; set before computeTiming.
  Spacing spacing = Spacing::kClassic;
  // The effective speed over wordsPerMinute, in (0, 1]; 0 for none. With
  // one, characters are sent at wordsPerMinute with standard gaps stretched.
  float effectiveRatio = 0;

  float characterSpeed = 0;
  // A dot, and the silence after every element.
  Ticks dot{0};
  Ticks dash{0};
  // The unit of the gaps between characters and words.
  Ticks unit{0};
  // The silences the sender adds after a character's last element silence
  // (one dot), and for a word gap after that.
  Ticks characterGap{0};
  Ticks wordGap{0};
};

// Sets the derived fields from wordsPerMinute, the spacing and the ratio. A
// speed below 1 word per minute (zero and negative ones included) is timed as
// 1 word per minute, so nothing divides by zero and no duration is negative;
// wordsPerMinute itself is left as it is.
void computeTiming(ElementTiming& timing);

// The effective speed the timing sends at: wordsPerMinute x effectiveRatio,
// 0 when there is no effective speed.
float effectiveSpeed(const ElementTiming& timing);

}  // namespace cwsuite
