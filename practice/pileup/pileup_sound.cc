/*
 * Derives a pileup's sound from copies of the caller's options, which stay unchanged, and loads
 * the list of known calls. The two functions share no state.
 */
#include "practice/pileup/pileup_sound.h"

#include <cmath>
#include <memory>

#include "core/sound/air_noise.h"
#include "core/sound/air_sound.h"
#include "core/sound/voice_mixer.h"
#include "practice/scp_file.h"

namespace cwsuite::practice {

PileupSound pileupSound(const cwsuite::SoundStyle& style,
                        const PileupOptions& pileup, double centreHertz) {
  PileupSound sound;
  sound.style = cwsuite::settleSeed(style);
  sound.pileup = pileup;
  // The user's side tone stays steady; the stations fade, each its own way.
  if (sound.style.fadeSeconds) {
    // A fade given with the sound style replaces the one in the pileup options, and must be copied
    // before the reset empties it.
    sound.pileup.qsbSeconds = sound.style.fadeSeconds;
    sound.style.fadeSeconds.reset();
  }
  sound.style.voices = std::make_shared<cwsuite::VoiceMixer>(sound.style.stereo);
  // Rounds to the nearest whole hertz, so 600.5 becomes 601; only the noise case below uses it.
  const int centre = static_cast<int>(std::lround(centreHertz));
  sound.loudest = sound.style.noiseDb
                      ? cwsuite::AirNoise::toneAmplitudeFor(
                            sound.style.rate, *sound.style.noiseDb,
                            cwsuite::kToneAmplitude, centre)
                      : cwsuite::kToneAmplitude;
  return sound;
}

std::vector<std::string> knownCalls(const PileupOptions& pileup,
                                    cwsuite::FileSystem& files) {
  if (pileup.scpPath.empty()) return {};
  return ScpFile::read(files, pileup.scpPath).calls();
}

}  // namespace cwsuite::practice
