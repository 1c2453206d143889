// A receiver for one carrier of a recording: mixed down at its pitch,
// narrowed to a few tens of hertz, its keying read off the envelope and
// decoded with an alphabet's codes. For the tests that check a mix of
// several stations one station at a time. Pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"

namespace test_support {

// The text keyed on `hertz` in `samples` (mono, at `rate`), by a station
// whose unit is unitSeconds: words separated by single spaces, a code the
// alphabet lacks as '*'.
std::string decodeCarrier(const std::vector<float>& samples, int rate,
                          double hertz, double unitSeconds,
                          const cwsuite::MorseAlphabet& alphabet);

}  // namespace test_support
