#include "core/sound/tone_sequencer.h"

#include <algorithm>

namespace core {

ToneSequencer::ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                             KeyLineScheduler* keyLine)
    : ToneSequencer(clock, waiter, sink, keyLine, clock.now()) {}

ToneSequencer::ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                             KeyLineScheduler* keyLine, TimePoint epoch)
    : clock_(clock),
      waiter_(waiter),
      sink_(sink),
      keyLine_(keyLine),
      epoch_(epoch) {}

TimePoint ToneSequencer::timeAt(TimelineTicks position) const {
  return epoch_ + std::chrono::round<Nanos>(position);
}

TimelineTicks ToneSequencer::positionAt(TimePoint time) const {
  return std::chrono::duration_cast<TimelineTicks>(time - epoch_);
}

bool ToneSequencer::audible(int hertz) const {
  return hertz != kSilenceHertz && hertz >= kLowestToneHertz &&
         hertz <= kHighestToneHertz && hertz <= sink_.highestHertz();
}

void ToneSequencer::request(int hertz, Ticks duration, bool keyed) {
  const double ticks = duration.count();
  // Zero stops; so do a negative or undefined length, which no caller means.
  if (!(ticks > 0)) {
    stopAt(positionAt(clock_.now()), false);
    return;
  }
  TimelineTicks start = end_;
  const TimePoint previousEnd = timeAt(end_);
  const TimePoint now = clock_.now();
  // The caller was late: the gap is silence and the sound starts now.
  if (now > previousEnd) start = positionAt(now);
  LaidSound sound;
  sound.start = start;
  sound.end = start + TimelineTicks(std::min(ticks, kLongestRequestTicks));
  sound.hertz = hertz;
  sound.audible = audible(hertz);
  sound.keyed = keyed;
  if (keyed && keyLine_ != nullptr) {
    // The line follows the tone as it is heard, not as it is laid. Both
    // edges are handed over before the wait below, so the line thread meets
    // the start on its own deadline rather than after this thread wakes (a
    // Ctrl-Break in the wait drops them again through stopNow()).
    const Nanos latency = sink_.latencyForLay();
    keyLine_->schedule(timeAt(sound.start) + latency, true);
    keyLine_->schedule(timeAt(sound.end) + latency, false);
    keyedUntil_ = timeAt(sound.end) + latency;
  }
  // One sound ahead: the new sound abuts the one before, which must end
  // first.
  if (now < previousEnd) waiter_.waitUntil(previousEnd);
  end_ = sound.end;
  sink_.lay(sound);
}

void ToneSequencer::drain() { waiter_.waitUntil(timeAt(end_)); }

void ToneSequencer::stopNow() { stopAt(positionAt(clock_.now()), true); }

void ToneSequencer::stopAt(TimelineTicks at, bool flush) {
  if (flush) {
    sink_.stopNow(at);
  } else {
    sink_.cut(at);
  }
  // A cut leaves a line alone that no tone of ours holds (the keyer keys its
  // own line and stops its side tone this way); Ctrl-Break always frees it.
  if (keyLine_ != nullptr && (flush || clock_.now() < keyedUntil_)) {
    keyLine_->releaseNow();
    keyedUntil_ = TimePoint{};
  }
  end_ = std::min(end_, at);
}

}  // namespace core
