#include "core/sound/render_step.h"

#include "core/sound/air_sound.h"

namespace core {

RenderStep::RenderStep(const SoundStyle& style, int rate)
    : tones_(makeToneRenderer(style, rate)), noise_(makeAirNoise(style, rate)) {}

void RenderStep::add(const LaidSound& sound) {
  // The receiver stays tuned to the keyed signal.
  if (sound.keyed && sound.audible) keyedHertz_ = sound.hertz;
  tones_.add(sound);
}

void RenderStep::render(std::int64_t first, std::span<float> out) {
  tones_.render(first, out);
  if (!noise_) return;
  if (keyedHertz_ != 0) noise_->retune(keyedHertz_);
  noise_->addTo(out);
}

}  // namespace core
