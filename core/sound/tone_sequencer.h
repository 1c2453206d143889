// The tone operation over a clock: sounds laid end to end on a timeline, the
// caller kept one sound ahead, keyed tones switching the key line when heard.
// Program thread only; clock, waiter, sink and keyLine must outlive this.
#pragma once

#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/sound_sink.h"
#include "platform/tone_sound.h"
#include "platform/waiter.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

// The longest sound one request lays (the PC's limit, about an hour); longer
// requests are shortened to it.
inline constexpr double kLongestRequestTicks = 65535;

class ToneSequencer final : public ToneSound {
 public:
  // The timeline's epoch is the clock's now. keyLine may be null (no line).
  ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                KeyEdgeScheduler* keyLine);
  // The same with a given epoch, the one the sink was made for.
  ToneSequencer(Clock& clock, Waiter& waiter, SoundSink& sink,
                KeyEdgeScheduler* keyLine, TimePoint epoch);

  void request(int hertz, Ticks duration, bool keyed = false) override;
  void requestSoonest(int hertz, Ticks duration) override;
  void drain() override;
  TimePoint heardEnd() const override;

  // Whether a request at `hertz` sounds on this sink.
  bool audible(int hertz) const;
  TimePoint epoch() const { return epoch_; }
  TimePoint timeAt(Ticks position) const;
  Ticks positionAt(TimePoint time) const;
  // The end of the last sound laid.
  Ticks end() const { return end_; }
  // Whether an audible sound has been laid yet.
  bool sounded() const { return sounded_; }

 private:
  void stopAt(Ticks at);

  Clock& clock_;
  Waiter& waiter_;
  SoundSink& sink_;
  KeyEdgeScheduler* keyLine_;
  TimePoint epoch_;
  Ticks end_{0};
  bool sounded_ = false;
  // When the last keyed tone is heard to end: a cut before it releases the
  // line.
  TimePoint keyedUntil_{};
  // How far before now the last sound was laid (requestSoonest): the stop
  // that follows it is moved back as far.
  Ticks sooner_{0};
};

}  // namespace cwsuite
