#include "core/morse/element_timing.h"

namespace core {
namespace {

constexpr float kLowestCharacterSpeed = 13.0f;
constexpr float kDotTicksAtOneWpm = 21.84f;  // 1.2 s
constexpr float kDashDots = 3.0f;
constexpr float kLowestTimedSpeed = 1.0f;

}  // namespace

void computeTiming(ElementTiming& timing) {
  // Below 1 wpm (or not a number) the formulas would divide by zero or give a
  // negative unit; such a speed is timed as 1 wpm.
  const float wpm = timing.wordsPerMinute >= kLowestTimedSpeed
                        ? timing.wordsPerMinute
                        : kLowestTimedSpeed;
  timing.characterSpeed =
      wpm < kLowestCharacterSpeed ? kLowestCharacterSpeed : wpm;
  timing.dotTicks = kDotTicksAtOneWpm / timing.characterSpeed;
  timing.dashTicks = kDashDots * timing.dotTicks;
  if (wpm >= kLowestCharacterSpeed) {
    timing.unitTicks = timing.dotTicks;
  } else {
    // Characters keep their 13 wpm shape; only the unit of the gaps grows.
    // Evaluated in this order, in 32-bit reals.
    const float ratio = timing.characterSpeed / wpm - 1.0f;
    const float factor = ratio * 13.0f + 2.0f;
    timing.unitTicks = timing.dotTicks * factor / 2.0f;
  }
}

}  // namespace core
