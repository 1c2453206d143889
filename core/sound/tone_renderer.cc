#include "core/sound/tone_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <numbers>
#include <random>

namespace cwsuite {
namespace {

// The rising half of a raised cosine over x in [0, 1].
double raisedCosine(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// The sine at phase index k of `rate` steps a turn, computed as every table
// entry is.
double sineAt(std::int64_t k, int rate) {
  return std::sin(2 * std::numbers::pi * static_cast<double>(k) / rate);
}

// One table a rate, built once and shared by every renderer at that rate.
std::shared_ptr<const std::vector<double>> sineTable(int rate) {
  static std::mutex mutex;
  static std::map<int, std::weak_ptr<const std::vector<double>>> tables;
  const std::lock_guard<std::mutex> lock(mutex);
  if (auto table = tables[rate].lock()) return table;
  auto table = std::make_shared<std::vector<double>>(
      static_cast<std::size_t>(std::max(rate, 1)));
  for (std::size_t k = 0; k < table->size(); ++k) {
    (*table)[k] = sineAt(static_cast<std::int64_t>(k), rate);
  }
  tables[rate] = table;
  return table;
}

// The raised cosine along one edge, sample by sample: x moves by a fixed
// step, so cos(pi x) turns by a fixed angle. Anchored on the exact cosine
// where it begins, it stays within a few units in the last place of the
// direct formula over an edge; which samples are 0, 1 or on the curve is
// decided by x itself, exactly as raisedCosine() decides.
class EdgeCurve {
 public:
  EdgeCurve(double x, double step)
      : cos_(std::cos(std::numbers::pi * x)),
        sin_(std::sin(std::numbers::pi * x)),
        turnCos_(std::cos(std::numbers::pi * step)),
        turnSin_(std::sin(std::numbers::pi * step)) {}

  // raisedCosine(x) at this sample's x; then turns to the next sample.
  double next(double x) {
    const double value = x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * cos_;
    const double c = cos_ * turnCos_ - sin_ * turnSin_;
    sin_ = sin_ * turnCos_ + cos_ * turnSin_;
    cos_ = c;
    return value;
  }

 private:
  double cos_;
  double sin_;
  double turnCos_;
  double turnSin_;
};

// out[i] += from[i] for i in [0, count): in runs of a fixed length, which
// the compiler turns into vector instructions. The two never overlap.
void addRun(float* __restrict out, const float* __restrict from,
            std::int64_t count) {
  constexpr std::int64_t kRun = 16;
  std::int64_t i = 0;
  for (; i + kRun <= count; i += kRun) {
    for (std::int64_t j = 0; j < kRun; ++j) out[i + j] += from[i + j];
  }
  for (; i < count; ++i) out[i] += from[i];
}

// The first n in [low, high] for which `holds` is true, with `holds` false
// then true along n; `guess` is near it.
template <typename Predicate>
std::int64_t firstHolding(std::int64_t low, std::int64_t high,
                          std::int64_t guess, Predicate holds) {
  std::int64_t n = std::clamp(guess, low, high);
  while (n > low && holds(n - 1)) --n;
  while (n < high && !holds(n)) ++n;
  return n;
}

}  // namespace

ToneRenderer::ToneRenderer(int rate, double edgeSeconds, float amplitude)
    : rate_(rate),
      edgeSamples_(edgeSeconds * rate),
      amplitude_(amplitude),
      sine_(sineTable(rate)) {}

void ToneRenderer::setFaults(double driftHertz, double chirpHertz,
                             std::uint64_t seed) {
  driftHertz_ = driftHertz;
  chirpHertz_ = chirpHertz;
  std::mt19937_64 random(seed);
  driftPhase_ =
      std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
}

std::shared_ptr<const std::vector<float>> ToneRenderer::periodOf(
    std::int64_t hertz) {
  auto& period = periods_[hertz];
  if (period) return period;
  // Pitches no kept tone uses any more go first: a changing pitch keeps
  // only a few periods.
  if (periods_.size() > 8) {
    std::erase_if(periods_, [&](const auto& entry) {
      return entry.second && entry.second.use_count() == 1;
    });
  }
  const std::int64_t rate = std::max(rate_, 1);
  const std::int64_t step = hertz % rate;
  // The phase index comes back to 0 after rate / gcd(step, rate) samples.
  const std::int64_t length = rate / std::gcd(step, rate);
  auto samples = std::make_shared<std::vector<float>>(
      static_cast<std::size_t>(length));
  std::int64_t k = 0;
  for (float& sample : *samples) {
    sample = static_cast<float>(static_cast<double>(amplitude_) *
                                (*sine_)[static_cast<std::size_t>(k)]);
    k += step;
    if (k >= rate) k -= rate;
  }
  auto& slot = periods_[hertz];
  slot = std::move(samples);
  return slot;
}

std::int64_t ToneRenderer::leadSamples() const {
  return static_cast<std::int64_t>(std::ceil(edgeSamples_ / 2)) + 1;
}

void ToneRenderer::place(Tone& tone) const {
  if (edgeSamples_ > 0) {
    tone.firstSample =
        static_cast<std::int64_t>(std::floor(tone.start - tone.rise / 2));
    tone.endSample =
        static_cast<std::int64_t>(std::ceil(tone.end + tone.fall / 2)) + 1;
    // Where each raised cosine reaches exactly 1, found with the very
    // expressions envelope() evaluates, so the steady span needs none.
    const auto risen = [&](std::int64_t n) {
      return (static_cast<double>(n) - tone.start) / tone.rise + 0.5 >= 1;
    };
    const auto falling = [&](std::int64_t n) {
      return !((tone.end - static_cast<double>(n)) / tone.fall + 0.5 >= 1);
    };
    tone.steadyFirst = firstHolding(
        tone.firstSample, tone.endSample,
        static_cast<std::int64_t>(std::ceil(tone.start + tone.rise / 2)),
        risen);
    tone.steadyEnd = firstHolding(
        tone.steadyFirst, tone.endSample,
        static_cast<std::int64_t>(std::floor(tone.end - tone.fall / 2)) + 1,
        falling);
  } else {
    tone.firstSample = std::llround(tone.start);
    tone.endSample = std::llround(tone.end);
    tone.steadyFirst = tone.firstSample;
    tone.steadyEnd = tone.endSample;
  }
}

void ToneRenderer::add(const LaidSound& sound) {
  if (!sound.audible || sound.end <= sound.start) return;
  Tone tone{};
  tone.start = samplePosition(sound.start, rate_);
  tone.end = samplePosition(sound.end, rate_);
  tone.rise = tone.fall = std::min(edgeSamples_, tone.end - tone.start);
  tone.hertz = static_cast<double>(sound.hertz);
  tone.faulty = driftHertz_ != 0 || chirpHertz_ != 0;
  if (driftHertz_ != 0) {
    // The pitch at key-down, held through the mark.
    tone.hertz += driftHertz_ *
                  std::sin(2 * std::numbers::pi * (tone.start / rate_) /
                               kDriftSeconds +
                           driftPhase_);
  }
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
  tone.period = periodOf(sound.hertz);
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
    if (tone.faulty) {
      renderFaulty(tone, first, from, to, out.data());
    } else {
      renderTone(tone, first, from, to, out.data());
    }
  }
  if (fading_ && sounded) fading_->apply(first, out);
}

void ToneRenderer::renderPlaced(std::int64_t first, std::span<float> frames,
                                PanOf panOf) const {
  const std::size_t count = frames.size() / 2;
  const std::int64_t last = first + static_cast<std::int64_t>(count);
  left_.assign(count, 0.0f);
  right_.assign(count, 0.0f);
  one_.resize(count);
  bool sounded = false;
  for (const Tone& tone : tones_) {
    if (tone.firstSample >= last) break;
    const std::int64_t from = std::max(first, tone.firstSample);
    const std::int64_t to = std::min(last, tone.endSample);
    if (from >= to) continue;
    sounded = true;
    const auto begin = static_cast<std::size_t>(from - first);
    const auto end = static_cast<std::size_t>(to - first);
    std::fill(one_.begin() + static_cast<std::ptrdiff_t>(begin),
              one_.begin() + static_cast<std::ptrdiff_t>(end), 0.0f);
    if (tone.faulty) {
      renderFaulty(tone, first, from, to, one_.data());
    } else {
      renderTone(tone, first, from, to, one_.data());
    }
    // Linear panning that keeps the centre at full strength in both ears.
    const double pan = panOf(tone.hertz);
    const auto left = static_cast<float>(std::min(1.0, 1 - pan));
    const auto right = static_cast<float>(std::min(1.0, 1 + pan));
    for (std::size_t i = begin; i < end; ++i) {
      left_[i] += left * one_[i];
      right_[i] += right * one_[i];
    }
  }
  if (fading_ && sounded) {
    fading_->apply(first, left_);
    fading_->apply(first, right_);
  }
  for (std::size_t i = 0; i < count; ++i) {
    frames[2 * i] = left_[i];
    frames[2 * i + 1] = right_[i];
  }
}

void ToneRenderer::renderFaulty(const Tone& tone, std::int64_t first,
                                std::int64_t from, std::int64_t to,
                                float* out) const {
  const double settle = kChirpSettleSeconds * rate_;
  const double chirp = 2 * std::numbers::pi * chirpHertz_ / rate_;
  const double amplitude = amplitude_;
  for (std::int64_t n = from; n < to; ++n) {
    const auto t = static_cast<double>(n);
    // The phase on the timeline, and the chirp's, integrated exactly from
    // the key-down.
    const double turns = tone.hertz * t / rate_;
    const double since = std::max(0.0, t - tone.start);
    const double phase = 2 * std::numbers::pi * (turns - std::floor(turns)) +
                         chirp * settle * (1 - std::exp(-since / settle));
    out[n - first] +=
        static_cast<float>(amplitude * envelope(tone, t) * std::sin(phase));
  }
}

void ToneRenderer::renderTone(const Tone& tone, std::int64_t first,
                              std::int64_t from, std::int64_t to,
                              float* out) const {
  // The phase runs on the timeline, so abutting tones of one pitch join
  // into one unbroken sine. Whole hertz: the phase is exact in integers
  // however long the run, an index into the table stepped by the pitch.
  const auto hertz = static_cast<std::int64_t>(tone.hertz);
  const std::int64_t rate = rate_;
  const double amplitude = amplitude_;
  const double* sine = sine_->data();
  std::int64_t n = from;
  // Before the epoch the remainder is negative: computed as it stands.
  for (; n < to && n < 0; ++n) {
    out[n - first] += static_cast<float>(
        amplitude * envelope(tone, static_cast<double>(n)) *
        sineAt((hertz * n) % rate, rate_));
  }
  if (n >= to) return;
  const std::int64_t step = hertz % rate;
  // A stretch of edge: both raised cosines (a short tone's overlap), each
  // 1 where its edge is past, as envelope() computes them.
  const auto edge = [&](std::int64_t end) {
    if (n >= end) return;
    std::int64_t k = step * (n % rate) % rate;
    const auto t = static_cast<double>(n);
    EdgeCurve rising((t - tone.start) / tone.rise + 0.5, 1 / tone.rise);
    EdgeCurve falling((tone.end - t) / tone.fall + 0.5, -1 / tone.fall);
    for (; n < end; ++n) {
      const auto at = static_cast<double>(n);
      const double envelope =
          rising.next((at - tone.start) / tone.rise + 0.5) *
          falling.next((tone.end - at) / tone.fall + 0.5);
      out[n - first] += static_cast<float>(amplitude * envelope * sine[k]);
      k += step;
      if (k >= rate) k -= rate;
    }
  };
  const std::int64_t steadyFirst = std::clamp(tone.steadyFirst, n, to);
  const std::int64_t steadyEnd = std::clamp(tone.steadyEnd, steadyFirst, to);
  edge(steadyFirst);
  // The envelope is exactly 1 here: amplitude x 1 x sine, as at the edges,
  // copied a period at a time.
  const float* period = tone.period->data();
  const auto length = static_cast<std::int64_t>(tone.period->size());
  std::int64_t j = n % length;
  while (n < steadyEnd) {
    const std::int64_t run = std::min(steadyEnd - n, length - j);
    float* o = out + (n - first);
    addRun(o, period + j, run);
    n += run;
    j = 0;
  }
  edge(to);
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

}  // namespace cwsuite
