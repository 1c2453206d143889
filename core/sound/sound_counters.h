// What a paced sound output did since it opened, for the benches and the
// tests: a copy taken under its owner's lock.
#pragma once

#include "platform/clock.h"

namespace cwsuite {

struct SoundCounters {
  long underruns = 0;
  long framesWritten = 0;
  long framesAdded = 0;    // drift correction and latency changes, silent
  long framesDropped = 0;
  long framesSkipped = 0;  // late for the device: a stall made good
  long latencyChanges = 0;
  long passes = 0;
  long replaced = 0;  // writes over queued frames for a sound laid or cut
  long reconnects = 0;  // the device lost and opened again
  bool failed = false;
  bool paced = false;  // the device keeps time (not ALSA's null PCM)
  // When the device says the next frame written is heard, against when the
  // output holds it is (its timeline time plus latency()), at the last pass;
  // and the farthest it was, either way, since the first second.
  Nanos heardOff{0};
  Nanos farthestOff{0};
};

}  // namespace cwsuite
