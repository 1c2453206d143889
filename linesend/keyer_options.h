// The keyer's command line: the key line, the side tone's output, the length
// of a delay step, --help and --version. Pure parsing with getopt_long;
// main() opens the devices. Program thread only (getopt keeps globals).
#pragma once

#include <string>

#include "core/keyline/key_line_option.h"
#include "core/sound/sound_option.h"
#include "platform/clock.h"

namespace linesend {

inline constexpr long kLongestStepMicros = 1'000'000;

struct KeyerOptions {
  core::KeyLineChoice keyLine = core::defaultKeyLineChoice();
  core::SoundChoice sound;  // the default device, not named
  core::Nanos step = std::chrono::microseconds(500);
  bool help = false;
  bool version = false;
};

// Throws core::UsageError for an unknown option, a missing or bad value, a
// step outside 1..1000000 microseconds, or any argument that is no option.
KeyerOptions parseKeyerOptions(int argc, char* const argv[]);

// The --help text.
std::string keyerUsage();

}  // namespace linesend
