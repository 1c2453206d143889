// ElementTiming: dot, dash and the gaps from the speed in words per minute;
// characters keep their 13 wpm shape below 13 wpm.
#pragma once

#include "platform/ticks.h"

namespace core {

// The speeds are 32-bit reals, and every duration is computed from them in
// 32-bit reals, as the programs compute them; the durations are held as
// Ticks (exactly: a float is a double).
struct ElementTiming {
  float wordsPerMinute = 0;
  float characterSpeed = 0;
  // A dot, and the silence after every element.
  Ticks dot{0};
  Ticks dash{0};
  // The unit of the gaps between characters and words.
  Ticks unit{0};
  // 2 units: the silence after a character's last element silence.
  Ticks characterGap{0};
  // 6 units: the silence of a word gap.
  Ticks wordGap{0};
};

// Sets the derived fields from wordsPerMinute. A speed below 1 word per
// minute (zero and negative ones included) is timed as 1 word per minute, so
// nothing divides by zero and no duration is negative; wordsPerMinute itself
// is left as it is.
void computeTiming(ElementTiming& timing);

}  // namespace core
