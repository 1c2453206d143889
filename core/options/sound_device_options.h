// --sound=DEVICE and --latency=MS, defined once for every program that
// plays the tones: the same names, help and parsing everywhere. Program
// thread only, like the parser.
#pragma once

#include "core/options/option_parser.h"
#include "core/sound/sound_option.h"

namespace cwsuite {

// Adds --sound and --latency to `parser`, storing into `sound`, which must
// outlive the parse. Either may come first: --sound keeps a latency given.
OptionParser& addSoundDeviceOptions(OptionParser& parser, SoundChoice& sound);

}  // namespace cwsuite
