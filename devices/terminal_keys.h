// The key strings of a terminal from its terminfo entry, for the KeyDecoder.
// Call from the program's thread (terminfo keeps one current terminal).
#pragma once

#include <string>
#include <vector>

#include "core/console/key_decoder.h"

namespace cwsuite {

// The key capabilities of the current terminfo terminal (set up by newterm or
// setupterm); absent ones are left out.
std::vector<KeySequence> currentTerminfoKeys();
// Loads the entry of `term`, reads its keys and puts the current terminal
// back. Throws cwsuite::DeviceError when the entry is unknown.
std::vector<KeySequence> terminfoKeysFor(const std::string& term);

}  // namespace cwsuite
