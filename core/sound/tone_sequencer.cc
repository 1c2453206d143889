#include "core/sound/tone_sequencer.h"
#include "platform/key_edge_scheduler.h"

#include <algorithm>

namespace cwsuite {
namespace {

// How often an output that is starting is asked whether it is ready.
constexpr Nanos kReadyPoll{2'000'000};

}  // namespace

ToneSequencer::ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                             KeyEdgeScheduler* keyLine)
    : ToneSequencer(clock, waiter, sink, keyLine, clock.now()) {}

ToneSequencer::ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                             KeyEdgeScheduler* keyLine, TimePoint epoch)
    : clock_(clock),
      waiter_(waiter),
      sink_(sink),
      keyLine_(keyLine),
      epoch_(epoch) {}

TimePoint ToneSequencer::timeAt(Ticks position) const {
  return epoch_ + std::chrono::round<Nanos>(position);
}

Ticks ToneSequencer::positionAt(TimePoint time) const {
  return std::chrono::duration_cast<Ticks>(time - epoch_);
}

bool ToneSequencer::audible(int hertz) const {
  return hertz != kSilenceHertz && hertz >= kLowestToneHertz &&
         hertz <= kHighestToneHertz && hertz <= sink_.highestHertz();
}

void ToneSequencer::request(int hertz, Ticks duration, bool keyed) {
  const double ticks = duration.count();
  // Zero stops; so do a negative or undefined length, which no caller means.
  if (!(ticks > 0)) {
    stopAt(positionAt(clock_.now()) - sooner_);
    sooner_ = Ticks(0);
    return;
  }
  sooner_ = Ticks(0);
  // An output still starting holds a keyed tone back until it plays
  // steadily: the tone is then laid from that moment, and heard in full
  // where its key line keys it. The wait is the clock's, not the waiter's,
  // so the screen is not brought up to date before the tone is laid (an
  // echo would come before its tone); keys and signals wait for it, a
  // quarter of a second at the start, as they waited for the device to open.
  // An unkeyed tone (the keyer's side tone, whose line is keyed already)
  // never waits: it is heard from when the output plays.
  if (keyed && audible(hertz)) {
    while (!sink_.ready()) clock_.sleepUntil(clock_.now() + kReadyPoll);
  }
  Ticks start = end_;
  const TimePoint previousEnd = timeAt(end_);
  const TimePoint now = clock_.now();
  // The caller was late: the gap is silence and the sound starts now.
  if (now > previousEnd) start = positionAt(now);
  LaidSound sound;
  sound.start = start;
  sound.end = start + Ticks(std::min(ticks, kLongestRequestTicks));
  sound.hertz = hertz;
  sound.audible = audible(hertz);
  sound.keyed = keyed;
  if (keyed && keyLine_ != nullptr) {
    // The line follows the tone as it is heard, not as it is laid. Both
    // edges are handed over before the wait below, so the line thread meets
    // the start on its own deadline rather than after this thread wakes (a
    // Ctrl-Break in the wait drops them again: the break handler's stop
    // request and its release of the line).
    const Nanos latency = sink_.latencyForLay();
    keyLine_->schedule(timeAt(sound.start) + latency, true);
    keyLine_->schedule(timeAt(sound.end) + latency, false);
    keyedUntil_ = timeAt(sound.end) + latency;
  }
  // One sound ahead: the new sound abuts the one before, which must end
  // first.
  if (now < previousEnd) waiter_.waitUntil(previousEnd);
  end_ = sound.end;
  sounded_ = sounded_ || sound.audible;
  sink_.lay(sound);
}

void ToneSequencer::requestSoonest(int hertz, Ticks duration) {
  const TimePoint now = clock_.now();
  // Only into an idle timeline of an output that plays: sounds are laid in
  // order, and one laid before the output plays steadily may not be heard.
  if (!(duration.count() > 0) || !audible(hertz) || now < timeAt(end_) ||
      !sink_.ready()) {
    request(hertz, duration);
    return;
  }
  // The latency held for this lay, and how much sooner it can be heard.
  sink_.latencyForLay();
  const Nanos sooner = std::max(Nanos(0), sink_.soonerBy());
  LaidSound sound;
  sound.start = std::max(end_, positionAt(now - sooner));
  sound.end = sound.start + Ticks(std::min(duration.count(), kLongestRequestTicks));
  sound.hertz = hertz;
  sound.audible = true;
  sooner_ = positionAt(now) - sound.start;
  end_ = sound.end;
  sounded_ = true;
  sink_.lay(sound);
}

void ToneSequencer::drain() { waiter_.waitUntil(timeAt(end_)); }

TimePoint ToneSequencer::heardEnd() const {
  return timeAt(end_) + sink_.latency();
}

void ToneSequencer::stopAt(Ticks at) {
  sink_.cut(at);
  // A stop leaves a line alone that no tone of ours holds (the keyer keys its
  // own line and stops its side tone this way).
  if (keyLine_ != nullptr && clock_.now() < keyedUntil_) {
    keyLine_->releaseNow();
    keyedUntil_ = TimePoint{};
  }
  end_ = std::min(end_, at);
}

}  // namespace cwsuite
