/*
 * Turns key-downs into samples. add() converts each mark to fractional sample times with its own
 * edge and pitch and queues it; addTo() clips the queued tones to a block and has renderTone() add
 * each one. Phase comes from the timeline position, not from the block before, so a tone runs on
 * smoothly across block borders. Loops over the queue stop at the first tone that begins past the
 * block, which is why marks must be added in order of start.
 */
#include "core/sound/voice.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "core/sound/samples.h"

namespace cwsuite {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Fading of a voice draws from its own stream of the voice's seed.
constexpr std::uint64_t kVoiceFadingStream = 0xd1b54a32d192ed03ULL;

// The rising half of a raised cosine over x in [0, 1].
double raisedCosine(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

Voice::Voice(int rate, const VoiceStyle& style)
    : rate_(rate), style_(style), edgeSamples_(style.edgeSeconds * rate) {
  std::mt19937_64 random(style.seed);
  driftPhase_ = std::uniform_real_distribution<double>(0, kTwoPi)(random);
  if (style.fadeSeconds) {
    fading_.emplace(rate, *style.fadeSeconds, style.seed ^ kVoiceFadingStream);
  }
}

void Voice::add(Ticks start, Ticks end) {
  // Dropping empty marks keeps the edge above 0 when edges are in use; renderTone() divides by it.
  if (end <= start) return;
  Tone tone{};
  tone.start = samplePosition(start, rate_);
  tone.end = samplePosition(end, rate_);
  // Capped at the tone's length: at 48000 samples a second 0.005 s is 240 samples, but a
  // 100-sample tone gets 100, so its rise ends just where its fall starts.
  tone.edge = std::min(edgeSamples_, tone.end - tone.start);
  tone.hertz = style_.hertz;
  // The drift is read once, at the key-down, so renderTone() can use one fixed step for the whole
  // tone.
  if (style_.driftHertz != 0) {
    const double seconds = tone.start / rate_;
    tone.hertz += style_.driftHertz *
                  std::sin(kTwoPi * seconds / style_.driftSeconds + driftPhase_);
  }
  if (edgeSamples_ > 0) {
    tone.firstSample =
        static_cast<std::int64_t>(std::floor(tone.start - tone.edge / 2));
    tone.endSample =
        static_cast<std::int64_t>(std::ceil(tone.end + tone.edge / 2)) + 1;
  } else {
    tone.firstSample = std::llround(tone.start);
    tone.endSample = std::llround(tone.end);
  }
  tones_.push_back(tone);
}

void Voice::renderTone(const Tone& tone, std::int64_t from, std::int64_t to,
                       float* out) const {
  const double amplitude = style_.amplitude;
  const double step = kTwoPi * tone.hertz / rate_;
  // Edges: where the envelope is below 1.
  const double riseEnd = tone.start + tone.edge / 2;
  const double fallStart = tone.end - tone.edge / 2;
  auto envelope = [&](double t) {
    if (edgeSamples_ <= 0 || (t >= riseEnd && t <= fallStart)) return 1.0;
    // At t = tone.start the first factor is raisedCosine(0.5) = 0.5, the half-amplitude point.
    return raisedCosine((t - tone.start) / tone.edge + 0.5) *
           raisedCosine((tone.end - t) / tone.edge + 0.5);
  };
  if (style_.chirpHertz != 0) {
    // The phase of a pitch settling exponentially, integrated exactly.
    const double settle = kChirpSettleSeconds * rate_;
    const double chirp = kTwoPi * style_.chirpHertz / rate_;
    for (std::int64_t n = from; n < to; ++n) {
      const double t = static_cast<double>(n);
      const double since = t - tone.start;
      // The clamp holds the chirp term at 0 before the nominal start, where the exponential would
      // otherwise grow instead of settling.
      const double phase =
          step * t + chirp * settle * (1 - std::exp(-std::max(0.0, since) / settle));
      out[n - from] += static_cast<float>(amplitude * envelope(t) * std::sin(phase));
    }
    return;
  }
  // The phase runs on the timeline from the exact value at `from`, then by
  // rotation: one sine per tone and block, one complex product a sample.
  const double turns = tone.hertz * static_cast<double>(from) / rate_;
  // Whole turns are dropped before scaling, so the angle stays small late in the timeline: 600 Hz
  // at sample 48040 of 48000 a second is 600.5 turns, and only 0.5 is used.
  std::complex<double> z = std::polar(1.0, kTwoPi * (turns - std::floor(turns)));
  const std::complex<double> w = std::polar(1.0, step);
  for (std::int64_t n = from; n < to; ++n) {
    out[n - from] += static_cast<float>(amplitude * envelope(static_cast<double>(n)) * z.imag());
    z *= w;
  }
}

void Voice::addTo(std::int64_t first, std::span<float> out) const {
  const std::int64_t last = first + static_cast<std::int64_t>(out.size());
  bool sounded = false;
  // Fading scales whatever it is given, and out may already hold other voices, so a fading voice
  // is rendered apart and added afterwards.
  if (fading_) {
    scratch_.assign(out.size(), 0.0f);
  }
  float* target = fading_ ? scratch_.data() : out.data();
  for (const Tone& tone : tones_) {
    if (tone.firstSample >= last) break;
    const std::int64_t from = std::max(first, tone.firstSample);
    const std::int64_t to = std::min(last, tone.endSample);
    if (from >= to) continue;
    sounded = true;
    renderTone(tone, from, to, target + (from - first));
  }
  if (!fading_ || !sounded) return;
  fading_->apply(first, scratch_);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] += scratch_[i];
}

bool Voice::silentIn(std::int64_t first, std::int64_t count) const {
  for (const Tone& tone : tones_) {
    if (tone.firstSample >= first + count) break;
    if (tone.endSample > first) return false;
  }
  return true;
}

void Voice::forget(std::int64_t before) {
  while (!tones_.empty() && tones_.front().endSample < before) tones_.pop_front();
}

std::int64_t Voice::lastSample() const {
  return tones_.empty() ? 0 : tones_.back().endSample;
}

}  // namespace cwsuite
