/*
 * Records sounds and key-line changes, and applies cuts and releases to what is already recorded.
 * Each key-line change sits in two parallel lists, in clock time for comparing with now and in
 * ticks for the tests, so both must grow and shrink together.
 */
#include "tests/support/recording_sound.h"
#include "platform/key_edge_scheduler.h"

#include <algorithm>

namespace test_support {

void RecordingSink::lay(const cwsuite::LaidSound& sound) {
  sounds_.push_back({sound.start.count(), sound.end.count(), sound.hertz,
                     sound.keyed, sound.audible});
}

void RecordingSink::cut(cwsuite::Ticks at) {
  ++cuts_;
  const double position = at.count();
  for (RecordedSound& sound : sounds_) {
    // With a cut at 15, a sound from 0 to 10 stays as it is and one from 10 to 20 ends at 15.
    sound.endTicks = std::min(sound.endTicks, position);
  }
}

void RecordingKeyEdgeScheduler::schedule(cwsuite::TimePoint at, bool on) {
  push(at, on);
}

void RecordingKeyEdgeScheduler::releaseNow() {
  ++releases_;
  const cwsuite::TimePoint now = clock_.now();
  while (!times_.empty() && times_.back().first > now) {
    times_.pop_back();
    changes_.pop_back();
  }
  // Only a line left on gets an off, so a second release adds no change.
  if (!times_.empty() && times_.back().second) push(now, false);
}

void RecordingKeyEdgeScheduler::push(cwsuite::TimePoint at, bool on) {
  times_.push_back({at, on});
  changes_.push_back({cwsuite::Ticks(at - origin_).count(), on});
}

}  // namespace test_support
