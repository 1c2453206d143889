// Where the tone sequencer lays its sounds: a renderer (devices/: ALSA, a
// sound file), nothing (core/sound/silent_sink.h), or in tests a recorder
// (tests/support/recording_sound.h).
//
// Promises: a laid sound is heard (or written) from its start to its end on
// the sequencer's timeline, latency() after its time; a cut ends what is laid
// at that position. Positions are Ticks from the timeline's epoch. The sound
// output owns its sink. lay() and cut() come from the program's thread; a
// sink with a thread of its own locks.
#pragma once

#include "platform/clock.h"
#include "platform/ticks.h"

namespace cwsuite {

// One sound on the timeline. `hertz` is the frequency as requested; `audible`
// is false for silences and for frequencies the output cannot carry.
struct LaidSound {
  Ticks start{0};
  Ticks end{0};
  int hertz = 0;
  bool audible = false;
  bool keyed = false;
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // A new sound; starts come in order, never before the end of the last one.
  virtual void lay(const LaidSound& sound) = 0;
  // Ends every laid sound at `at` (the position of now): a zero-length request.
  virtual void cut(Ticks at) = 0;
  // Highest frequency the output renders; above it a tone is silence.
  virtual int highestHertz() const { return 32767; }
  // From a timeline position's time to the moment it is heard.
  virtual Nanos latency() const { return Nanos(0); }
  // The latency the output holds for the next sound laid, without what its
  // drift correction has still to make good: an output whose latency
  // changes keeps this one until that lay(), so a key line scheduled with it
  // follows at the exact lengths laid.
  virtual Nanos latencyForLay() { return latency(); }
  // How much sooner than the latency a sound laid now can still be heard in
  // full: an output that writes again over what its device has not played
  // yet can take a sound placed that much before now on the timeline.
  // Nothing for one that keeps what it has written.
  virtual Nanos soonerBy() const { return Nanos(0); }
  // False while the output is still starting in the background (a device
  // not yet playing steadily): a sound laid then may not be heard in full.
  virtual bool ready() const { return true; }
};

}  // namespace cwsuite
