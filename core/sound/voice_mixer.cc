/*
 * Sums the voices and the optional static crashes into an output's block, on top of what it
 * already holds. open() must set the rate before addVoice(), whose returned index then selects the
 * voice for key(). The methods here that touch shared state take the one mutex for their whole
 * length, so a block is rendered with all the marks of a key() call or none.
 */
#include "core/sound/voice_mixer.h"

#include <algorithm>
#include <stdexcept>

namespace cwsuite {

void VoiceMixer::open(int rate) {
  std::lock_guard lock(mutex_);
  rate_ = rate;
}

double VoiceMixer::panOf(double hertz, double centre, double spread) {
  if (spread <= 0) return 0;
  // With centre 600 and spread 200, 700 Hz gives 0.5 and 900 Hz is clamped to 1.
  return std::clamp((hertz - centre) / spread, -1.0, 1.0);
}

std::size_t VoiceMixer::addVoice(const VoiceStyle& style) {
  std::lock_guard lock(mutex_);
  if (rate_ <= 0) throw std::logic_error("voice mixer not opened");
  // The voice takes the rate as it is now; a later open() does not change voices already made.
  voices_.emplace_back(rate_, style);
  return voices_.size() - 1;
}

void VoiceMixer::key(std::size_t voice, std::span<const KeyedMark> marks) {
  std::lock_guard lock(mutex_);
  // An unknown index throws here, before any mark is added.
  Voice& v = voices_.at(voice);
  for (const KeyedMark& mark : marks) v.add(mark.start, mark.end);
}

void VoiceMixer::setCrashes(const StaticCrashes& crashes) {
  std::lock_guard lock(mutex_);
  crashes_ = crashes;
}

void VoiceMixer::addTo(std::int64_t first, std::span<float> out) {
  std::lock_guard lock(mutex_);
  for (const Voice& voice : voices_) voice.addTo(first, out);
  if (crashes_) crashes_->addTo(first, out);
}

void VoiceMixer::addStereo(std::int64_t first, std::span<float> frames) {
  std::lock_guard lock(mutex_);
  const std::size_t count = frames.size() / 2;
  for (const Voice& voice : voices_) {
    if (voice.silentIn(first, static_cast<std::int64_t>(count))) continue;
    // Cleared for each voice, because Voice::addTo() adds to what is there.
    scratch_.assign(count, 0.0f);
    voice.addTo(first, scratch_);
    // Linear panning that keeps the centre at full strength in both ears.
    const double pan = voice.style().pan;
    // A pan of 0.5 gives left 0.5 and right 1: only the far ear is turned down.
    const auto left = static_cast<float>(std::min(1.0, 1 - pan));
    const auto right = static_cast<float>(std::min(1.0, 1 + pan));
    for (std::size_t i = 0; i < count; ++i) {
      frames[2 * i] += left * scratch_[i];
      frames[2 * i + 1] += right * scratch_[i];
    }
  }
  if (crashes_) {
    scratch_.assign(count, 0.0f);
    crashes_->addTo(first, scratch_);
    for (std::size_t i = 0; i < count; ++i) {
      frames[2 * i] += scratch_[i];
      frames[2 * i + 1] += scratch_[i];
    }
  }
}

bool VoiceMixer::crackles() {
  std::lock_guard lock(mutex_);
  return crashes_.has_value();
}

bool VoiceMixer::silentIn(std::int64_t first, std::int64_t count) {
  std::lock_guard lock(mutex_);
  return std::all_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
    return v.silentIn(first, count);
  });
}

std::int64_t VoiceMixer::lastSample() {
  std::lock_guard lock(mutex_);
  std::int64_t last = 0;
  for (const Voice& v : voices_) last = std::max(last, v.lastSample());
  return last;
}

void VoiceMixer::forget(std::int64_t before) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) v.forget(before);
}

}  // namespace cwsuite
