// An alphabet of the letters A..Z and digits 0..9 only, for tests that need
// real codes but none of an edition's marks.
#pragma once

#include "core/morse/morse_alphabet.h"

namespace test_support {

// One table for the whole test run; never destroyed.
const cwsuite::MorseAlphabet& lettersAndDigits();

}  // namespace test_support
