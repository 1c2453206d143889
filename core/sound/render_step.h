// One step of every output that renders the sound timeline (the live sinks'
// feed and the sound file): the tones laid, with the air's noise and fading
// as the style asks, the noise's band kept on the last keyed pitch. Not
// thread-safe; its owner locks if threads share it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/sound/air_noise.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_renderer.h"
#include "platform/sound_sink.h"

namespace core {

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
  void render(std::int64_t first, std::span<float> out);

  // True when noise is added: no stretch of the timeline is silent.
  bool noisy() const { return noise_.has_value(); }
  bool silentIn(std::int64_t first, std::int64_t count) const {
    return tones_.silentIn(first, count);
  }
  void forget(std::int64_t before) { tones_.forget(before); }
  std::int64_t lastSample() const { return tones_.lastSample(); }
  std::int64_t leadSamples() const { return tones_.leadSamples(); }

 private:
  ToneRenderer tones_;
  std::optional<AirNoise> noise_;
  int keyedHertz_ = 0;  // 0: none keyed yet
};

}  // namespace core
