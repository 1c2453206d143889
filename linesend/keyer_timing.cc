#include "linesend/keyer_timing.h"

#include <cmath>

namespace cwsuite::linesend {
namespace {

// Every intermediate is stored as a float first, so the floor sees the
// single-precision result and not a wider one.
float intOf(float value) { return std::floor(value); }

}  // namespace

void computeKeyerTiming(KeyerTiming& t) {
  const float quotient = kStepsAtOneWpm / t.keyingRate;
  t.unitSteps = intOf(quotient);
  const float weighted = t.unitSteps * t.weightFactor;
  t.dotSteps = intOf(weighted);
  t.dashSteps = t.dotSteps * 3;
  t.letterGapSteps = intOf(t.unitSteps * 2);
  t.wordGapSteps = intOf(t.unitSteps * 6);
}

void setParisTiming(KeyerTiming& t) {
  t.keyingRate = kParisRate;
  const float dot = intOf(kStepsAtOneWpm / kParisRate);
  t.dotSteps = dot;
  t.dashSteps = dot * 3;
  t.letterGapSteps = intOf(dot * 2);
  t.wordGapSteps = intOf(dot * 6);
}

float weightFactorOf(float percent) {
  const float fraction = percent / 100;
  return fraction + 1;
}

float weightedRate(float weightedSpeed, float weightFactor) {
  const float product = weightedSpeed * weightFactor;
  return intOf(product);
}

}  // namespace cwsuite::linesend
