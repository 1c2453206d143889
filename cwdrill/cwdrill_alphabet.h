// The 49 rows of cwdrill's alphabet: letters, digits and thirteen marks.
// Built once at first use and constant afterwards; any thread may read it.
#pragma once

#include "core/morse/morse_alphabet.h"

namespace cwsuite::cwdrill {

const cwsuite::MorseAlphabet& cwdrillAlphabet();

}  // namespace cwsuite::cwdrill
