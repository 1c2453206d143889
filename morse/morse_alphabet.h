// The 41 rows of the compact edition's alphabet: letters, digits and five
// marks, "-" sent as "-...-". Built once at first use; any thread may read it.
#pragma once

#include "core/morse/morse_alphabet.h"

namespace cwsuite::morse {

const cwsuite::MorseAlphabet& morseAlphabet();

}  // namespace cwsuite::morse
