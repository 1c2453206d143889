// The sound of a pileup made from the sound options: a voice mixer for the
// stations (in stereo when asked), the fading of --qsb moved from the
// user's own tones to each station, and the loudest a station may be so that
// the mix with the band noise stays within full scale. Pure; any thread.
#pragma once

#include <string>
#include <vector>

#include "core/sound/sound_style.h"
#include "platform/file_system.h"
#include "practice/pileup/pileup_options.h"

namespace cwsuite::practice {

struct PileupSound {
  cwsuite::SoundStyle style;  // its seed settled, its voices set
  PileupOptions pileup;
  double loudest = 0;      // peak amplitude of the loudest station
};

PileupSound pileupSound(const cwsuite::SoundStyle& style,
                        const PileupOptions& pileup, double centreHertz);

// The calls of --scp, read whole through `files`; none without it. Throws
// cwsuite::RunTimeError naming the file when it cannot be read or is damaged.
std::vector<std::string> knownCalls(const PileupOptions& pileup,
                                    cwsuite::FileSystem& files);

}  // namespace cwsuite::practice
