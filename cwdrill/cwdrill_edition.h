// The full edition's data for the practice engine: its alphabet, texts,
// answers, start pitch and key line. A constant built at first use; any
// thread may read it.
#pragma once

#include "practice/edition.h"

namespace cwdrill {

const practice::Edition& cwdrillEdition();

}  // namespace cwdrill
