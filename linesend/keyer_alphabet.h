// The 60 rows of the keyer's alphabet: cwdrill's 49 rows and eleven more
// keys. Built once at first use; any thread may read it.
#pragma once

#include "core/morse/alphabet.h"

namespace linesend {

const core::MorseAlphabet& keyerAlphabet();

}  // namespace linesend
