#include "core/morse/element_timing.h"

namespace cwsuite {
namespace {

constexpr float kLowestCharacterSpeed = 13.0f;
constexpr float kDotTicksAtOneWpm = 21.84f;  // 1.2 s
constexpr float kDashDots = 3.0f;
constexpr float kLowestTimedSpeed = 1.0f;
constexpr float kCharacterGapUnits = 2.0f;  // after the element's own dot
constexpr float kClassicWordGapUnits = 6.0f;
constexpr float kStandardWordGapUnits = 4.0f;  // after a 3-unit character gap
constexpr double kTicksPerSecond = 18.2;

// Farnsworth: the time added to a word of PARIS, ta = (60C - 37.2E) / (C E)
// seconds, is spread as 3/19 of it over each character gap and 7/19 over the
// word gap.
void stretchGaps(ElementTiming& timing, float wpm, float dot) {
  const double c = wpm;
  const double e = c * timing.effectiveRatio;
  const double addedTicks = (60.0 * c - 37.2 * e) / (c * e) * kTicksPerSecond;
  timing.characterGap = Ticks(static_cast<float>(3.0 * addedTicks / 19.0 - dot));
  timing.wordGap = Ticks(static_cast<float>(4.0 * addedTicks / 19.0));
}

}  // namespace

void computeTiming(ElementTiming& timing) {
  // Below 1 wpm (or not a number) the formulas would divide by zero or give a
  // negative unit; such a speed is timed as 1 wpm.
  const float wpm = timing.wordsPerMinute >= kLowestTimedSpeed
                        ? timing.wordsPerMinute
                        : kLowestTimedSpeed;
  const bool classic =
      timing.spacing == Spacing::kClassic && timing.effectiveRatio <= 0;
  timing.characterSpeed =
      classic && wpm < kLowestCharacterSpeed ? kLowestCharacterSpeed : wpm;
  // 32-bit reals throughout; each result is stored once, as Ticks.
  const float dot = kDotTicksAtOneWpm / timing.characterSpeed;
  float unit = dot;
  if (classic && wpm < kLowestCharacterSpeed) {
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
  timing.wordGap =
      Ticks((classic ? kClassicWordGapUnits : kStandardWordGapUnits) * unit);
  if (timing.effectiveRatio > 0 && timing.effectiveRatio < 1)
    stretchGaps(timing, wpm, dot);
}

float effectiveSpeed(const ElementTiming& timing) {
  return timing.effectiveRatio > 0 ? timing.wordsPerMinute * timing.effectiveRatio
                                   : 0;
}

}  // namespace cwsuite
