/*
 * Records laid sounds and key-line changes as plain tick numbers. Each key-line change is also
 * kept as a time point, in step with its ticks, so that a release can compare it with the clock.
 */
#include "tests/support/recording_sound.h"

#include <algorithm>

namespace test_support {

void RecordingSink::lay(const core::LaidSound& sound) {
  sounds_.push_back({sound.start.count(), sound.end.count(), sound.hertz,
                     sound.keyed, sound.audible});
}

void RecordingSink::cut(core::Ticks at) {
  ++cuts_;
  const double position = at.count();
  for (RecordedSound& sound : sounds_) {
    // With a cut at 15, a sound from 0 to 10 stays whole and one from 10 to 20 ends at 15.
    sound.endTicks = std::min(sound.endTicks, position);
  }
}

void RecordingKeyLineScheduler::schedule(core::TimePoint at, bool on) {
  push(at, on);
}

void RecordingKeyLineScheduler::releaseNow() {
  ++releases_;
  const core::TimePoint now = clock_.now();
  while (!times_.empty() && times_.back().first > now) {
    times_.pop_back();
    changes_.pop_back();
  }
  // The last change left is the line's present state. On at 0 and off at 10, released at 4: the
  // off at 10 is dropped and an off at 4 takes its place.
  if (!times_.empty() && times_.back().second) push(now, false);
}

void RecordingKeyLineScheduler::push(core::TimePoint at, bool on) {
  times_.push_back({at, on});
  changes_.push_back({core::Ticks(at - origin_).count(), on});
}

}  // namespace test_support
