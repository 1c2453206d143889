/*
 * Asks for a keying rate, where some answers are commands instead, and works directly on the
 * ElementKeyer's timing, so each check sees the rate that the step before it left there.
 */
#include "linesend/keyer_dialogs.h"

#include "linesend/keyer_texts.h"
#include "linesend/keyer_timing.h"

namespace cwsuite::linesend {

void KeyerDialogs::runParisTest() {
  KeyerTiming& timing = keyer_.timing();
  setParisTiming(timing);
  for (int word = 0; word < kParisWords; ++word) {
    for (int row : kParisRows) keyer_.keyCode(alphabet_.code(row));
    keyer_.keyWordGap();
  }
  keyer_.keyWordGap();
}

bool KeyerDialogs::commandDialog() {
  KeyerTiming& timing = keyer_.timing();
  for (;;) {
    timing.keyingRate = console_.readNumber(kSpeedPrompt);
    // Enter alone reads as 0 and so keys the test too.
    if (timing.keyingRate < 1) runParisTest();
    if (timing.keyingRate == 1) {
      console_.write(kStopReport);
      return false;
    }
    // The weighted rate replaces the 2. A result of exactly 1 is no end command, as that check is
    // past, but one over 99 asks again.
    if (timing.keyingRate == 2) weightingDialog();
    if (timing.keyingRate > 99) continue;
    computeKeyerTiming(timing);
    return true;
  }
}

void KeyerDialogs::weightingDialog() {
  KeyerTiming& timing = keyer_.timing();
  // A weighted rate below 1 has no timing: both questions are asked again.
  do {
    timing.keyingRate = console_.readNumber(kWeightedSpeedPrompt);
    float percent = console_.readNumber(kWeightingPrompt);
    // Both 0 and 100 pass; 101 repeats just this question.
    while (percent < 0 || percent > 100) {
      percent = console_.readNumber(kWeightingPrompt);
    }
    timing.weightFactor = weightFactorOf(percent);
    timing.keyingRate = weightedRate(timing.keyingRate, timing.weightFactor);
  } while (timing.keyingRate < 1);
}

}  // namespace cwsuite::linesend
