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
class RecordingSink final : public core::SoundSink {
 public:
  void lay(const core::LaidSound& sound) override;
  void cut(core::Ticks at) override;
  int highestHertz() const override { return highestHertz_; }
  core::Nanos latency() const override { return latency_; }

  void setHighestHertz(int hertz) { highestHertz_ = hertz; }
  void setLatency(core::Nanos latency) { latency_ = latency; }
  const std::vector<RecordedSound>& sounds() const { return sounds_; }
  int cuts() const { return cuts_; }

 private:
  std::vector<RecordedSound> sounds_;
  int highestHertz_ = 32767;
  core::Nanos latency_{0};
  int cuts_ = 0;
};

// The virtual twin of the key-line thread: the line as it would be switched,
// each change with its time. A release drops the changes still ahead of now.
class RecordingKeyLineScheduler final : public core::KeyLineScheduler {
 public:
  // clock must outlive this; times are counted from `origin`.
  RecordingKeyLineScheduler(const core::Clock& clock, core::TimePoint origin)
      : clock_(clock), origin_(origin) {}
  void schedule(core::TimePoint at, bool on) override;
  void releaseNow() override;

  // (ticks from the origin, on) for every change, in order.
  const std::vector<std::pair<double, bool>>& changes() const {
    return changes_;
  }
  int releases() const { return releases_; }

 private:
  void push(core::TimePoint at, bool on);

  const core::Clock& clock_;
  core::TimePoint origin_;
  std::vector<std::pair<double, bool>> changes_;
  std::vector<std::pair<core::TimePoint, bool>> times_;
  int releases_ = 0;
};

class RecordingSound final : public core::ToneSound {
 public:
  RecordingSound(core::ManualClock& clock, core::Waiter& waiter)
      : keyLine_(clock, clock.now()),
        sequencer_(clock, waiter, sink_, &keyLine_) {}

  void request(int hertz, core::Ticks duration, bool keyed = false) override {
    sequencer_.request(hertz, duration, keyed);
  }
  void drain() override { sequencer_.drain(); }
  core::TimePoint heardEnd() const override { return sequencer_.heardEnd(); }

  const std::vector<RecordedSound>& sounds() const { return sink_.sounds(); }
  const std::vector<std::pair<double, bool>>& keyLineChanges() const {
    return keyLine_.changes();
  }
  RecordingSink& sink() { return sink_; }
  RecordingKeyLineScheduler& keyLine() { return keyLine_; }
  core::ToneSequencer& sequencer() { return sequencer_; }

 private:
  RecordingSink sink_;
  RecordingKeyLineScheduler keyLine_;
  core::ToneSequencer sequencer_;
};

}  // namespace test_support
