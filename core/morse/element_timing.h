// ElementTiming: dot, dash and spacing unit in clock ticks from the speed in
// words per minute; characters keep their 13 wpm shape below 13 wpm.
#pragma once

namespace core {

// All 32-bit reals, as the programs compute them.
struct ElementTiming {
  float wordsPerMinute = 0;
  float characterSpeed = 0;
  float dotTicks = 0;
  float dashTicks = 0;
  float unitTicks = 0;
};

// Sets the four derived fields from wordsPerMinute. A speed below 1 word per
// minute (zero and negative ones included) is timed as 1 word per minute, so
// nothing divides by zero and no duration is negative; wordsPerMinute itself
// is left as it is.
void computeTiming(ElementTiming& timing);

}  // namespace core
