// The keyer's rate, weighting and the step counts derived from them. Plain
// data owned by the Keyer; any thread may use these functions on its own copy.
#pragma once

namespace cwsuite::linesend {

inline constexpr float kStepsAtOneWpm = 2400;
inline constexpr float kParisRate = 20;
inline constexpr int kParisWords = 20;

// Single precision throughout, as the keyer computes; every step count holds
// a whole number.
struct KeyerTiming {
  float keyingRate = 25;
  float weightFactor = 1;  // 1 + weighting percentage / 100
  float unitSteps = 0;
  float dotSteps = 0;  // a dot, and the space after every element
  float dashSteps = 0;
  float letterGapSteps = 0;  // extra space after a character's last element
  float wordGapSteps = 0;
};

// Sets the five step counts from keyingRate and weightFactor; each INT is
// the floor of the single-precision result. REQUIRES: keyingRate >= 1.
void computeKeyerTiming(KeyerTiming& timing);

// The PARIS test's timing: rate 20, dot 120 without weighting. weightFactor
// is neither used nor changed, and unitSteps keeps its value.
void setParisTiming(KeyerTiming& timing);

// The weighting dialog's arithmetic: factor = percent / 100 + 1 and the rate
// INT(weightedSpeed x factor), both in single precision.
float weightFactorOf(float percent);
float weightedRate(float weightedSpeed, float weightFactor);

}  // namespace cwsuite::linesend
