// One simulated station's signal: its key-downs rendered as tones of its own
// pitch, strength, edges and fading, with the faults real transmitters have
// (a pitch that drifts, a chirp at every key-down, hard-keyed clicks). Each
// tone's half-amplitude points sit exactly on the mark's start and end, as
// the user's own tones do. A pure function of the sample: any stretch of the
// timeline renders the same. Not thread-safe: its mixer locks around it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "core/sound/fading.h"
#include "platform/ticks.h"

namespace cwsuite {

struct VoiceStyle {
  double hertz = 600;
  // Peak amplitude of a steady tone (full scale is 1).
  double amplitude = 0.1;
  // Rise and fall time; 0 keys hard, and the tone clicks.
  double edgeSeconds = 0.005;
  // A chirp: the pitch starts this far off at every key-down and settles
  // with kChirpSettleSeconds.
  double chirpHertz = 0;
  // A drift: the pitch wanders this far either side over driftSeconds.
  double driftHertz = 0;
  double driftSeconds = 40;
  // Period of this station's own fading; none: steady.
  std::optional<double> fadeSeconds;
  std::uint64_t seed = 0;
  // Place between the ears, -1 left to 1 right, in stereo output.
  double pan = 0;
};

class Voice {
 public:
  static constexpr double kChirpSettleSeconds = 0.012;

  Voice(int rate, const VoiceStyle& style);

  // A key-down from start to end; starts come in order.
  void add(Ticks start, Ticks end);
  // Adds samples [first, first + out.size()) of this voice to out.
  void addTo(std::int64_t first, std::span<float> out) const;
  // True when no tone of this voice reaches into [first, first + count).
  bool silentIn(std::int64_t first, std::int64_t count) const;
  // Forgets tones that end before sample `before`.
  void forget(std::int64_t before);
  // The sample after the last one a tone reaches (0 when none).
  std::int64_t lastSample() const;
  const VoiceStyle& style() const { return style_; }

 private:
  struct Tone {
    double start;  // exact, in samples from the timeline's epoch
    double end;
    double edge;   // rise and fall time, samples
    double hertz;  // the pitch at key-down, drift included
    std::int64_t firstSample;
    std::int64_t endSample;
  };
  void renderTone(const Tone& tone, std::int64_t from, std::int64_t to,
                  float* out) const;

  int rate_;
  VoiceStyle style_;
  double edgeSamples_;
  double driftPhase_;
  std::optional<Fading> fading_;
  std::deque<Tone> tones_;
  mutable std::vector<float> scratch_;
};

}  // namespace cwsuite
