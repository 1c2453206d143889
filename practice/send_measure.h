// The judgement of one keyed item in the sending drill: the text decoded
// against the text asked, each kind of element's mean length in units of
// the speed keyed against its ideal (dit 1, dah 3, element gap 1, character
// gap 3, word gap 7), the speed keyed, and a one-line verdict of what to
// fix. Pure; any thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/paddle/fist_decoder.h"

namespace cwsuite::practice {

inline constexpr int kElementKinds = 5;
// The ideal length of each KeyedElement::Kind in units.
inline constexpr std::array<double, kElementKinds> kIdealUnits = {1, 3, 1, 3, 7};
// A kind off its ideal by more than this share is named in the verdict.
inline constexpr double kVerdictTolerance = 0.15;

struct SendMeasure {
  std::string asked;
  std::string decoded;
  bool right = false;
  // Per kind: how many were keyed and their mean length in units (0 for none).
  std::array<int, kElementKinds> counts{};
  std::array<double, kElementKinds> units{};
  // The speed keyed: the unit that makes the elements' total their ideal total.
  double wordsPerMinute = 0;
};

// Measures `elements` (what the decoder read for this item) against the
// ideal. Decoded text is compared with spaces at either end trimmed.
SendMeasure measureSending(const std::string& asked, const std::string& decoded,
                           const std::vector<cwsuite::KeyedElement>& elements);

// "dahs short: 2.5 units; character gaps long: 4.1 units", or "well keyed"
// when every kind is within the tolerance.
std::string verdictOf(const SendMeasure& measure);

}  // namespace cwsuite::practice
