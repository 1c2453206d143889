#include "core/sound/tone_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace core {
namespace {

// The rising half of a raised cosine over x in [0, 1].
double raisedCosine(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

ToneRenderer::ToneRenderer(int rate, double edgeSeconds, float amplitude)
    : rate_(rate), edgeSamples_(edgeSeconds * rate), amplitude_(amplitude) {}

std::int64_t ToneRenderer::leadSamples() const {
  return static_cast<std::int64_t>(std::ceil(edgeSamples_ / 2)) + 1;
}

void ToneRenderer::place(Tone& tone) const {
  if (edgeSamples_ > 0) {
    tone.firstSample =
        static_cast<std::int64_t>(std::floor(tone.start - tone.rise / 2));
    tone.endSample =
        static_cast<std::int64_t>(std::ceil(tone.end + tone.fall / 2)) + 1;
  } else {
    tone.firstSample = std::llround(tone.start);
    tone.endSample = std::llround(tone.end);
  }
}

void ToneRenderer::add(const LaidSound& sound) {
  if (!sound.audible || sound.end <= sound.start) return;
  Tone tone{};
  tone.start = samplePosition(sound.start, rate_);
  tone.end = samplePosition(sound.end, rate_);
  tone.rise = tone.fall = std::min(edgeSamples_, tone.end - tone.start);
  tone.hertz = static_cast<double>(sound.hertz);
  // Within a nanosecond: the two tones abut on the timeline.
  if (!tones_.empty() &&
      std::abs(tones_.back().end - tone.start) < 1e-9 * rate_) {
    // Two tones meet: one edge width for the fall and the rise, so that the
    // two sum to full amplitude (a pitch change without a dip).
    Tone& before = tones_.back();
    before.fall = tone.rise = std::min(before.fall, tone.rise);
    place(before);
  }
  place(tone);
  tones_.push_back(tone);
}

void ToneRenderer::cut(Ticks at) {
  const double t = samplePosition(at, rate_);
  // Tones that would start after the cut go; the one sounding ends at it.
  while (!tones_.empty() && tones_.back().start >= t) tones_.pop_back();
  for (Tone& tone : tones_) {
    if (tone.end > t) {
      tone.end = t;
      place(tone);
    }
  }
}

double ToneRenderer::envelope(const Tone& tone, double t) const {
  if (edgeSamples_ <= 0) return 1;  // hard keying: the sample span is the tone
  return raisedCosine((t - tone.start) / tone.rise + 0.5) *
         raisedCosine((tone.end - t) / tone.fall + 0.5);
}

void ToneRenderer::render(std::int64_t first, std::span<float> out) const {
  std::fill(out.begin(), out.end(), 0.0f);
  const std::int64_t last = first + static_cast<std::int64_t>(out.size());
  // Nominal ends grow with the start; skip the tones over before `first`.
  const double skipBefore = static_cast<double>(first) - edgeSamples_ - 2.0;
  bool sounded = false;
  auto from = std::partition_point(
      tones_.begin(), tones_.end(),
      [&](const Tone& tone) { return tone.end < skipBefore; });
  for (auto it = from; it != tones_.end(); ++it) {
    const Tone& tone = *it;
    if (tone.firstSample >= last) break;
    const std::int64_t from = std::max(first, tone.firstSample);
    const std::int64_t to = std::min(last, tone.endSample);
    sounded = sounded || from < to;
    // The phase runs on the timeline, so abutting tones of one pitch join
    // into one unbroken sine.
    const auto hertz = static_cast<std::int64_t>(tone.hertz);
    for (std::int64_t n = from; n < to; ++n) {
      const double t = static_cast<double>(n);
      // Whole hertz: the phase is exact in integers however long the run.
      const double phase = 2 * std::numbers::pi *
                           static_cast<double>((hertz * n) % rate_) / rate_;
      out[static_cast<std::size_t>(n - first)] +=
          static_cast<float>(amplitude_ * envelope(tone, t) * std::sin(phase));
    }
  }
  if (fading_ && sounded) fading_->apply(first, out);
}

bool ToneRenderer::silentIn(std::int64_t first, std::int64_t count) const {
  for (const Tone& tone : tones_) {
    if (tone.firstSample >= first + count) break;
    if (tone.endSample > first) return false;
  }
  return true;
}

void ToneRenderer::forget(std::int64_t before) {
  while (!tones_.empty() && tones_.front().endSample < before)
    tones_.pop_front();
}

std::int64_t ToneRenderer::lastSample() const {
  std::int64_t last = 0;
  for (const Tone& tone : tones_) last = std::max(last, tone.endSample);
  return last;
}

}  // namespace core
