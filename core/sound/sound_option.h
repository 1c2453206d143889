// The --sound=DEVICE option: which output plays the tones. Pure parsing;
// devices/sound_output.h opens what it names. Any thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace cwsuite {

struct SoundChoice {
  enum class Kind {
    kDefault,  // the ALSA default PCM, or the PulseAudio server it leads to
    kAlsa,     // a named ALSA PCM
    kFile,     // an audio file, the format from its extension
    kNone,
    kPulse,    // a sink of the PulseAudio server, its default when unnamed
  };
  Kind kind = Kind::kDefault;
  // The PCM name for kAlsa, the path for kFile, the sink for kPulse (empty:
  // the server's default sink).
  std::string name;
  // False when the user gave no option: a default device that fails is
  // reported once and replaced by no sound. A device the user named must work.
  bool named = false;
  // --latency=MS for a sound device: held fixed; zero lets it adapt.
  std::chrono::nanoseconds latency{0};
  bool operator==(const SoundChoice&) const = default;
};

// "default", "alsa:NAME", "pulse", "pulse:SINK", "file:PATH" or "none", all
// named by the user. Throws cwsuite::UsageError for anything else, an empty
// NAME, SINK or PATH included.
SoundChoice parseSoundOption(std::string_view value);

// --latency=MS: whole milliseconds from 5 to 500. Throws cwsuite::UsageError
// for anything else.
std::chrono::nanoseconds parseLatencyOption(std::string_view value);

}  // namespace cwsuite
