// The other stations on the band: voices summed into an output beside the
// user's own tones, on the same timeline, with static crashes if asked for.
// The band noise is the output's and is added once, after the mix. Nothing
// here keys the line: only the user's own tones (the tone sequencer's) do.
//
// The program's thread adds voices and keys them; an output's render thread
// renders; the mixer locks. Shared by its owner and the output it is handed to.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/morse/station_keyer.h"
#include "core/sound/static_crashes.h"
#include "core/sound/voice.h"

namespace cwsuite {

class VoiceMixer {
 public:
  // stereo: each voice placed by its pan, in an output of two channels (a file).
  explicit VoiceMixer(bool stereo = false) : stereo_(stereo) {}

  // The output's rate, set by the output before anything is keyed.
  void open(int rate);
  bool stereo() const { return stereo_; }
  // The rate open() set (0 before).
  int rate() const { return rate_; }
  // The place of a pitch between the ears: -1 at centre - spread, 1 at
  // centre + spread, clamped.
  static double panOf(double hertz, double centre, double spread);

  // A new voice; its index keys it. REQUIRES: open() was called.
  std::size_t addVoice(const VoiceStyle& style);
  // Key-downs of a voice, in order on the timeline after what it has.
  void key(std::size_t voice, std::span<const KeyedMark> marks);
  void setCrashes(const StaticCrashes& crashes);
  // Static crashes sound even where no voice does.
  bool crackles();

  // Adds samples [first, first + out.size()) of the mix to a mono block.
  void addTo(std::int64_t first, std::span<float> out);
  // The same into interleaved left-right frames, each voice by its pan;
  // `frames` holds 2 x the samples.
  void addStereo(std::int64_t first, std::span<float> frames);
  // True when no voice sounds in [first, first + count) (crashes aside).
  bool silentIn(std::int64_t first, std::int64_t count);
  // The sample after the last one any voice reaches.
  std::int64_t lastSample();
  void forget(std::int64_t before);

 private:
  bool stereo_;
  std::mutex mutex_;
  int rate_ = 0;
  std::vector<Voice> voices_;  // guarded by mutex_
  std::optional<StaticCrashes> crashes_;
  std::vector<float> scratch_;
};

}  // namespace cwsuite
