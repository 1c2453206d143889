#include "core/morse/element_timing.h"

namespace core {
namespace {

constexpr float kLowestCharacterSpeed = 13.0f;
constexpr float kDotTicksAtOneWpm = 21.84f;  // 1.2 s
constexpr float kDashDots = 3.0f;
constexpr float kLowestTimedSpeed = 1.0f;
constexpr float kCharacterGapUnits = 2.0f;
constexpr float kWordGapUnits = 6.0f;

}  // namespace

void computeTiming(ElementTiming& timing) {
  // Below 1 wpm (or not a number) the formulas would divide by zero or give a
  // negative unit; such a speed is timed as 1 wpm.
  const float wpm = timing.wordsPerMinute >= kLowestTimedSpeed
                        ? timing.wordsPerMinute
                        : kLowestTimedSpeed;
  timing.characterSpeed =
      wpm < kLowestCharacterSpeed ? kLowestCharacterSpeed : wpm;
  // 32-bit reals throughout; each result is stored once, as Ticks.
  const float dot = kDotTicksAtOneWpm / timing.characterSpeed;
  float unit = dot;
  if (wpm < kLowestCharacterSpeed) {
    // Characters keep their 13 wpm shape; only the unit of the gaps grows.
    // Evaluated in this order.
    const float ratio = timing.characterSpeed / wpm - 1.0f;
    const float factor = ratio * 13.0f + 2.0f;
    unit = dot * factor / 2.0f;
  }
  timing.dot = Ticks(dot);
  timing.dash = Ticks(kDashDots * dot);
  timing.unit = Ticks(unit);
  timing.characterGap = Ticks(kCharacterGapUnits * unit);
  timing.wordGap = Ticks(kWordGapUnits * unit);
}

}  // namespace core
