/*
 * Mixes a block of the timeline in layers: tones, other stations, crashes, then noise. add() notes
 * the pitch of the latest audible keyed sound, and the next render moves the noise band there;
 * until then the band stays where it was built.
 */
#include "core/sound/render_step.h"

#include "core/sound/air_sound.h"

namespace cwsuite {

RenderStep::RenderStep(const SoundStyle& style, int rate)
    : tones_(makeToneRenderer(style, rate)),
      noise_(makeAirNoise(style, rate)),
      crashes_(makeStaticCrashes(style, rate)),
      stereo_(stereoOf(style)),
      voices_(style.voices) {
  if (voices_) voices_->open(rate);
}

void RenderStep::add(const LaidSound& sound) {
  // The receiver stays tuned to the keyed signal.
  if (sound.keyed && sound.audible) keyedHertz_ = sound.hertz;
  tones_.add(sound);
}

double RenderStep::panOfOwnTone(double hertz) {
  return VoiceMixer::panOf(hertz, kFirstNoiseCentreHertz, 300);
}

void RenderStep::render(std::int64_t first, std::span<float> out) {
  tones_.render(first, out);
  if (voices_) voices_->addTo(first, out);
  if (crashes_) crashes_->addTo(first, out);
  if (!noise_) return;
  if (keyedHertz_ != 0) noise_->retune(keyedHertz_);
  noise_->addTo(out);
}

void RenderStep::renderStereo(std::int64_t first, std::span<float> frames) {
  mono_.resize(frames.size() / 2);
  if (voices_) {
    tones_.render(first, mono_);
    for (std::size_t i = 0; i < mono_.size(); ++i) {
      frames[2 * i] = frames[2 * i + 1] = mono_[i];
    }
    voices_->addStereo(first, frames);
  } else {
    tones_.renderPlaced(first, frames, &panOfOwnTone);
  }
  if (!noise_ && !crashes_) return;
  // mono_ may still hold the tones already copied to both channels; uncleared, they would be added
  // a second time.
  std::fill(mono_.begin(), mono_.end(), 0.0f);
  if (crashes_) crashes_->addTo(first, mono_);
  if (noise_) {
    if (keyedHertz_ != 0) noise_->retune(keyedHertz_);
    noise_->addTo(mono_);
  }
  // The noise is drawn once a frame and shared, since a second addTo() for the other ear would
  // yield different samples.
  for (std::size_t i = 0; i < mono_.size(); ++i) {
    frames[2 * i] += mono_[i];
    frames[2 * i + 1] += mono_[i];
  }
}

}  // namespace cwsuite
