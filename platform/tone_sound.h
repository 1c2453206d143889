// The tone operation of all three programs: tones and silences played in
// request order, one request ahead of the sound that is heard.
//
// Implementations: cwsuite::ToneSequencer over a sound sink (the real ones are
// opened by devices/sound_output.h, which owns sink and sequencer), the
// practice engine's step-bounded wrapper, and recorders in tests. Borrowed by
// the programs' parts; the opener owns it.
#pragma once

#include "platform/clock.h"
#include "platform/ticks.h"

namespace cwsuite {

// Lowest and highest frequency a request may carry, in whole hertz.
inline constexpr int kLowestToneHertz = 37;
inline constexpr int kHighestToneHertz = 32767;
// A request at this frequency is a silence that takes its full time.
inline constexpr int kSilenceHertz = 32767;

// Called only from the program's thread.
class ToneSound {
 public:
  virtual ~ToneSound() = default;

  // duration > 0: waits until the sound requested before has ended (taking key
  // presses in meanwhile), starts this one and returns while it plays.
  // duration == 0: stops the sound at once, drops what is pending, returns.
  // keyed: the key line is on exactly while this tone is heard (element tones).
  // A frequency outside 37..32767 Hz, or above what the output can carry,
  // plays as silence of the same length: practice never stops for it.
  virtual void request(int hertz, Ticks duration, bool keyed = false) = 0;

  // An unkeyed tone heard as soon as the output can take it (a hand key's
  // side tone, whose line is keyed already): while nothing else is laid
  // ahead, it starts as far before now on the timeline as the output can
  // still write in full, and the stop that follows it (a request of length
  // 0) is moved back as far, so the tone keeps the length it is keyed.
  // Otherwise it is request(hertz, duration).
  virtual void requestSoonest(int hertz, Ticks duration) { request(hertz, duration); }

  // Waits (taking key presses in) until every requested sound has finished.
  virtual void drain() = 0;

  // When the last sound requested is heard to end at the speaker (the
  // output's latency included). TimePoint{} from a sound that keeps no
  // timeline.
  virtual TimePoint heardEnd() const { return TimePoint{}; }
};

}  // namespace cwsuite
