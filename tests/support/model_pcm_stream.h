// Model sound devices on the manual clock, for the timeline feed's tests: a
// PcmStream that plays what is written at 48 kHz as the clock moves, notes
// when each tone is heard, and reports as a kind of real device does:
//   kCard    - never rewrites; a buffer that starts at a threshold, runs dry
//              (the next write says so) and reports its exact delay (ALSA);
//   kServer  - takes writes ahead and over frames not yet in its sink, runs
//              dry and waits for a prebuffer, reports its exact position
//              (PulseAudio);
//   kEarlyServer - the same, but each timing answer runs early by up to a
//              graph period, as PipeWire's do; the reports follow the
//              latest heard of the last answers, as the real client does.
// A model may also stall: take nothing for a while from a given moment.
// Test thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/sound/server_stream_plan.h"
#include "core/sound/server_timing_window.h"
#include "platform/pcm_stream.h"
#include "tests/support/manual_clock.h"

namespace cwsuite {

class ModelPcmStream final : public PcmStream {
 public:
  enum class Kind { kCard, kServer, kEarlyServer };
  struct Setup {
    Kind kind = Kind::kCard;
    std::int64_t bufferFrames = 2400;  // what it holds at most
    std::int64_t startFrames = 1000;   // queued before it starts (again)
    Nanos outputDelay{0};  // from leaving the queue to being heard
    Nanos period{0};       // kEarlyServer: its graph period
    // A stall: from `stallAt` (after the start) it takes nothing for
    // `stallFor`.
    Nanos stallAt{0};
    Nanos stallFor{0};
    // Samples a frame: 2 for a stream opened in stereo (left, right).
    int channels = 1;
    // Every frame played is kept (played()).
    bool keepPlayed = false;
  };
  ModelPcmStream(ManualClock& clock, const Setup& setup);

  std::string name() const override { return "model"; }
  int channels() const override { return setup_.channels; }
  bool paced() const override { return true; }
  bool rewrites() const override { return setup_.kind != Kind::kCard; }
  PcmReport report() override;
  PcmWrite write(const std::int16_t* samples, std::int64_t frames,
                 std::int64_t back) override;
  bool takeRanDry() override;
  bool failed() const override { return false; }
  std::string failure() const override { return {}; }
  // A server is asked for its timing as the real client asks: every 20 ms
  // while starting, every 200 ms after a pass, at once after running dry.
  void prepare() override;
  void finish(TimePoint until) override;
  void waitStarting(TimePoint until) override;
  void drain(TimePoint) override {}

  // Plays what is due by now.
  void catchUp();
  // When each run of sound after a millisecond of silence began to be heard.
  const std::vector<TimePoint>& onsets() const { return onsets_; }
  // The samples played, channels() a frame, when Setup::keepPlayed.
  const std::vector<std::int16_t>& played() const { return playedSamples_; }
  // Times the device ran dry while playing.
  int dryRuns() const { return dryRuns_; }
  // Writes that went back over frames already played or in its sink: each
  // one a fault of the feed.
  int lateRewrites() const { return lateRewrites_; }

 private:
  TimePoint frameTime(std::int64_t played) const;
  ServerTiming answer(TimePoint now) const;

  ManualClock& clock_;
  Setup setup_;
  // Frames queued: a mono stream uses the first of each.
  std::deque<std::array<std::int16_t, 2>> queue_;
  std::vector<std::int16_t> playedSamples_;
  bool playing_ = false;
  bool dry_ = false;  // kCard: ran dry, the next write says so
  bool ranDry_ = false;
  TimePoint playStart_{};
  std::int64_t playedSinceStart_ = 0;
  std::int64_t played_ = 0;     // frames played in all: the read position
  std::int64_t written_ = 0;    // the write position
  TimePoint firstStart_{};
  bool everStarted_ = false;
  bool stalled_ = false;
  std::int64_t silentFrames_ = 1'000'000;  // played in a row
  std::vector<TimePoint> onsets_;
  int dryRuns_ = 0;
  int lateRewrites_ = 0;
  ServerTimingWindow answers_;
  TimePoint nextAnswer_{};
  TimePoint nextStartAnswer_{};
};

}  // namespace cwsuite
