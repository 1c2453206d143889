// The full edition's data for the practice engine: its alphabet, texts,
// answers, start pitch and key line. A constant built at first use; any
// thread may read it.
#pragma once

#include "practice/edition.h"

namespace cwsuite::cwdrill {

const cwsuite::practice::Edition& cwdrillEdition();

}  // namespace cwsuite::cwdrill
