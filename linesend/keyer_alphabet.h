// The 60 rows of the keyer's alphabet: cwdrill's 49 rows and eleven more
// keys. Built once at first use; any thread may read it.
#pragma once

#include "core/morse/morse_alphabet.h"

namespace cwsuite::linesend {

const cwsuite::MorseAlphabet& keyerAlphabet();

// What a logging program's text is keyed with: the keyer's alphabet with the
// network keyer protocol's prosigns: "*" AR, "<" SK, ">" BK, "!" SN, "&" AS,
// "=" BT and "@" as ".--.-.". The keyboard keeps the keyer's own table.
const cwsuite::MorseAlphabet& networkAlphabet();

}  // namespace cwsuite::linesend
