// The 41 rows of the compact edition's alphabet: letters, digits and five
// marks, "-" sent as "-...-". Built once at first use; any thread may read it.
#pragma once

#include "core/morse/alphabet.h"

namespace morse {

const core::MorseAlphabet& morseAlphabet();

}  // namespace morse
