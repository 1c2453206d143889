// The compact edition's data for the practice engine: its 41-row alphabet,
// texts, answers, start pitch, pause erase and stop report; no key line.
// A constant built at first use; any thread may read it.
#pragma once

#include "practice/edition.h"

namespace cwsuite::morse {

const cwsuite::practice::Edition& morseEdition();

}  // namespace cwsuite::morse
