/*
 * Ties two options to one SoundChoice, which their actions fill through a reference while the
 * command line is parsed.
 */
#include "core/options/sound_device_options.h"

#include <string_view>

namespace cwsuite {

OptionParser& addSoundDeviceOptions(OptionParser& parser, SoundChoice& sound) {
  return parser
      .value("sound", "DEVICE",
             "default, alsa:NAME, pulse[:SINK], file:PATH (.wav .flac .ogg "
             ".opus .mp3) or none",
             [&sound](std::string_view v) {
               // The assignment replaces the whole SoundChoice, so the latency is put back;
               // otherwise --latency=20 --sound=none would lose the 20.
               const auto latency = sound.latency;
               sound = parseSoundOption(v);
               sound.latency = latency;
             })
      .value("latency", "MS",
             "a sound device's latency held at 5 to 500 ms (default: as "
             "short as the device allows)",
             [&sound](std::string_view v) {
               sound.latency = parseLatencyOption(v);
             });
}

}  // namespace cwsuite
