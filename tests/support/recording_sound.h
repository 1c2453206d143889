// The virtual sound of the tests: the real tone sequencer over a manual clock
// with a sink and a key-line scheduler that record, exactly, what they get.
// Program thread only; clock and waiter must outlive the RecordingSound.
#pragma once

#include <utility>
#include <vector>

#include "core/sound/tone_sequencer.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/sound_sink.h"
#include "platform/waiter.h"
#include "tests/support/manual_clock.h"
#include "platform/key_edge_scheduler.h"

namespace test_support {

// One sound as it was laid: times in ticks from the RecordingSound's creation.
// A cut sound ends where it was cut.
struct RecordedSound {
  double startTicks = 0;
  double endTicks = 0;
  int hertz = 0;
  bool keyed = false;
  bool audible = false;
};

// Keeps every laid sound; a cut shortens the sound it falls in.
class RecordingSink final : public cwsuite::SoundSink {
 public:
  void lay(const cwsuite::LaidSound& sound) override;
  void cut(cwsuite::Ticks at) override;
  int highestHertz() const override { return highestHertz_; }
  cwsuite::Nanos latency() const override { return latency_; }
  cwsuite::Nanos soonerBy() const override { return soonerBy_; }

  void setHighestHertz(int hertz) { highestHertz_ = hertz; }
  void setLatency(cwsuite::Nanos latency) { latency_ = latency; }
  void setSoonerBy(cwsuite::Nanos by) { soonerBy_ = by; }
  const std::vector<RecordedSound>& sounds() const { return sounds_; }
  int cuts() const { return cuts_; }

 private:
  std::vector<RecordedSound> sounds_;
  int highestHertz_ = 32767;
  cwsuite::Nanos latency_{0};
  cwsuite::Nanos soonerBy_{0};
  int cuts_ = 0;
};

// The virtual twin of the key-line thread: the line as it would be switched,
// each change with its time. A release drops the changes still ahead of now.
class RecordingKeyEdgeScheduler final : public cwsuite::KeyEdgeScheduler {
 public:
  // clock must outlive this; times are counted from `origin`.
  RecordingKeyEdgeScheduler(const cwsuite::Clock& clock, cwsuite::TimePoint origin)
      : clock_(clock), origin_(origin) {}
  void schedule(cwsuite::TimePoint at, bool on) override;
  void releaseNow() override;

  // (ticks from the origin, on) for every change, in order.
  const std::vector<std::pair<double, bool>>& changes() const {
    return changes_;
  }
  int releases() const { return releases_; }

 private:
  void push(cwsuite::TimePoint at, bool on);

  const cwsuite::Clock& clock_;
  cwsuite::TimePoint origin_;
  std::vector<std::pair<double, bool>> changes_;
  std::vector<std::pair<cwsuite::TimePoint, bool>> times_;
  int releases_ = 0;
};

class RecordingSound final : public cwsuite::ToneSound {
 public:
  RecordingSound(cwsuite::ManualClock& clock, cwsuite::Waiter& waiter)
      : keyLine_(clock, clock.now()),
        sequencer_(clock, waiter, sink_, &keyLine_) {}

  void request(int hertz, cwsuite::Ticks duration, bool keyed = false) override {
    sequencer_.request(hertz, duration, keyed);
  }
  void requestSoonest(int hertz, cwsuite::Ticks duration) override {
    sequencer_.requestSoonest(hertz, duration);
  }
  void drain() override { sequencer_.drain(); }
  cwsuite::TimePoint heardEnd() const override { return sequencer_.heardEnd(); }

  const std::vector<RecordedSound>& sounds() const { return sink_.sounds(); }
  const std::vector<std::pair<double, bool>>& keyLineChanges() const {
    return keyLine_.changes();
  }
  RecordingSink& sink() { return sink_; }
  RecordingKeyEdgeScheduler& keyLine() { return keyLine_; }
  cwsuite::ToneSequencer& sequencer() { return sequencer_; }

 private:
  RecordingSink sink_;
  RecordingKeyEdgeScheduler keyLine_;
  cwsuite::ToneSequencer sequencer_;
};

}  // namespace test_support
