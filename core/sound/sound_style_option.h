// The options that shape the sound: --rate=HZ, --rise=MS, --noise=DB,
// --qsb=PERIOD, --crashes[=RATE], --drift=HZ, --chirp=HZ, --seed=N and
// --quality=Q, each parsed into a SoundStyle, and
// the check that they suit the --sound output. Pure parsing. Any thread.
#pragma once

#include <string_view>

#include "core/sound/sound_option.h"
#include "core/sound/sound_style.h"

namespace cwsuite {

// Each sets its field of `style` from the option's value; a value that is
// not a number, or out of its bounds, throws UsageError naming the option
// and its bounds.
void parseRateOption(std::string_view value, SoundStyle& style);
void parseRiseOption(std::string_view value, SoundStyle& style);
void parseNoiseOption(std::string_view value, SoundStyle& style);
void parseQsbOption(std::string_view value, SoundStyle& style);
// "" (the option alone): kDefaultCrashesPerMinute.
void parseCrashesOption(std::string_view value, SoundStyle& style);
void parseDriftOption(std::string_view value, SoundStyle& style);
void parseChirpOption(std::string_view value, SoundStyle& style);
void parseSeedOption(std::string_view value, SoundStyle& style);
void parseQualityOption(std::string_view value, SoundStyle& style);

// Throws UsageError when --rate is given for an output other than a file,
// or --quality for one other than a lossy file (.ogg, .opus, .mp3).
void checkSoundStyle(const SoundStyle& style, const SoundChoice& sound,
                     bool rateGiven);

}  // namespace cwsuite
