// Samples of the sound timeline: sines with raised-cosine edges whose
// half-amplitude points sit exactly on each sound's nominal start and end.
// The sine is read from a table of one turn at the rate (whole hertz make
// the phase an exact integer index), so no sample costs a sin(); a tone at
// full strength is copied from one period of its pitch, and an edge's
// raised cosine turns by a fixed angle a sample from the exact value where
// each block's stretch of it begins. Not thread-safe: a sink with a render
// thread locks around it; the table is shared read-only between renderers.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/sound/fading.h"
#include "core/sound/samples.h"
#include "platform/sound_sink.h"

namespace cwsuite {

inline constexpr int kSampleRate = 48000;
// Rise and fall time of a tone's edges; a shorter tone gets shorter edges.
inline constexpr double kEdgeSeconds = 0.005;
// Highest tone the 48 kHz outputs render, below half the rate with room
// for the keying sidebands.
inline constexpr int kHighestRenderedHertz = 21600;
// The same at any rate: 45 % of it.
constexpr int highestRenderedHertz(int rate) { return rate / 20 * 9; }

class ToneRenderer {
 public:
  // edgeSeconds 0 keys hard: the tone fills exactly its rounded samples.
  explicit ToneRenderer(int rate = kSampleRate,
                        double edgeSeconds = kEdgeSeconds,
                        float amplitude = 0.5f);

  // Audible sounds only are kept; starts come in order.
  void add(const LaidSound& sound);
  // Ends every kept sound at `at`; sounds that would start later are dropped.
  void cut(Ticks at);
  // Every tone rendered from now on fades by `fading`.
  void setFading(const Fading& fading) { fading_ = fading; }
  // A transmitter's faults on every tone added from now on: the pitch
  // wanders driftHertz either side over kDriftSeconds (its phase from
  // `seed`), and starts chirpHertz off at each key-down, settling with
  // kChirpSettleSeconds. Such tones are rendered sample by sample.
  void setFaults(double driftHertz, double chirpHertz, std::uint64_t seed);
  static constexpr double kDriftSeconds = 40;
  static constexpr double kChirpSettleSeconds = 0.012;

  // Writes samples [first, first + out.size()) of the timeline into out.
  void render(std::int64_t first, std::span<float> out) const;
  // The same into left-right interleaved frames (`frames` holds two samples
  // a frame), each tone placed by panOf(its pitch): -1 left to 1 right.
  using PanOf = double (*)(double hertz);
  void renderPlaced(std::int64_t first, std::span<float> frames,
                    PanOf panOf) const;
  // True when no kept tone reaches into [first, first + count).
  bool silentIn(std::int64_t first, std::int64_t count) const;
  // Forgets tones that end before sample `before`.
  void forget(std::int64_t before);
  // The sample after the last one any kept tone reaches (0 when none).
  std::int64_t lastSample() const;
  // How far before its nominal start a tone begins, in samples (rounded up).
  std::int64_t leadSamples() const;
  int rate() const { return rate_; }

 private:
  // Times in samples (fractional) from the timeline's epoch.
  struct Tone {
    double start;
    double end;
    double rise;  // rise and fall times
    double fall;
    double hertz;
    bool faulty;  // drifted or chirped: rendered by renderFaulty()
    std::int64_t firstSample;  // the span of samples it touches
    std::int64_t endSample;
    // Samples [steadyFirst, steadyEnd) have an envelope of exactly 1.
    std::int64_t steadyFirst;
    std::int64_t steadyEnd;
    // Those samples, one period of the pitch: amplitude x sine at sample
    // n is (*period)[n % period->size()].
    std::shared_ptr<const std::vector<float>> period;
  };
  std::shared_ptr<const std::vector<float>> periodOf(std::int64_t hertz);
  void place(Tone& tone) const;
  double envelope(const Tone& tone, double t) const;
  // Adds `tone` over samples [from, to) of the block starting at `first`.
  void renderTone(const Tone& tone, std::int64_t first, std::int64_t from,
                  std::int64_t to, float* out) const;
  // The same for a tone with faults: its own pitch and chirp, by sin().
  void renderFaulty(const Tone& tone, std::int64_t first, std::int64_t from,
                    std::int64_t to, float* out) const;

  int rate_;
  double edgeSamples_;
  float amplitude_;
  // sin(2 pi k / rate) for k in [0, rate).
  std::shared_ptr<const std::vector<double>> sine_;
  // The periods of the pitches in use, by hertz.
  std::map<std::int64_t, std::shared_ptr<const std::vector<float>>> periods_;
  std::deque<Tone> tones_;
  std::optional<Fading> fading_;
  double driftHertz_ = 0;
  double chirpHertz_ = 0;
  double driftPhase_ = 0;
  // One tone's samples, and a channel's, in renderPlaced().
  mutable std::vector<float> one_;
  mutable std::vector<float> left_;
  mutable std::vector<float> right_;
};

}  // namespace cwsuite
