// One step of every output that renders the sound timeline (the live sinks'
// feed and the sound file): the tones laid, with the air's noise and fading
// as the style asks, the noise's band kept on the last keyed pitch. Not
// thread-safe; its owner locks if threads share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/sound/air_noise.h"
#include "core/sound/sound_style.h"
#include "core/sound/static_crashes.h"
#include "core/sound/tone_renderer.h"
#include "core/sound/voice_mixer.h"
#include "platform/sound_sink.h"

namespace cwsuite {

class RenderStep {
 public:
  // At `rate` frames a second; the style's seed must be settled.
  RenderStep(const SoundStyle& style, int rate);

  // Audible sounds are kept, starts in order; a keyed one tunes the noise
  // from the next render on.
  void add(const LaidSound& sound);
  void cut(Ticks at) { tones_.cut(at); }
  // Samples [first, first + out.size()) of the timeline, noise added. The
  // noise runs on from one call to the next, whatever `first`.
  // The other stations of the style's voices are summed in before the
  // noise.
  void render(std::int64_t first, std::span<float> out);
  // The same in two channels, left-right interleaved (`frames` holds two
  // samples a frame): with other stations the user's tones in the middle
  // and each station by its pan, alone the tones by their pitch
  // (panOfOwnTone); the one noise and the crashes in both ears.
  void renderStereo(std::int64_t first, std::span<float> frames);
  // The style asks for two channels.
  bool stereo() const { return stereo_; }
  static bool stereoOf(const SoundStyle& style) {
    return style.stereo || (style.voices && style.voices->stereo());
  }
  // Where a tone of the user's own sits between the ears when no other
  // station does: by its pitch, 300 Hz to the left, 900 Hz to the right.
  static double panOfOwnTone(double hertz);

  // True when noise is added: no stretch of the timeline is silent.
  bool noisy() const {
    return noise_.has_value() || crashes_.has_value() ||
           (voices_ && voices_->crackles());
  }
  bool silentIn(std::int64_t first, std::int64_t count) const {
    return tones_.silentIn(first, count) &&
           (!voices_ || voices_->silentIn(first, count));
  }
  void forget(std::int64_t before) {
    tones_.forget(before);
    if (voices_) voices_->forget(before);
  }
  std::int64_t lastSample() const {
    return voices_ ? std::max(tones_.lastSample(), voices_->lastSample())
                   : tones_.lastSample();
  }
  std::int64_t leadSamples() const { return tones_.leadSamples(); }

 private:
  ToneRenderer tones_;
  std::optional<AirNoise> noise_;
  std::optional<StaticCrashes> crashes_;
  bool stereo_;
  std::shared_ptr<VoiceMixer> voices_;  // locks itself
  std::vector<float> mono_;             // a stereo render's single channel
  int keyedHertz_ = 0;  // 0: none keyed yet
};

}  // namespace cwsuite
