// What a paced sound output writes, and where: the sound timeline rendered
// (tones, the air's noise) a little behind real time, or for a stream that
// rewrites, ahead of it and again over what a new sound changes; kept
// latency() from being heard by the latency plan, the drift correction and
// the stall rule, against the device's report. The device is a PcmStream;
// the feed decides each pass from the time and the device's report. So a
// tone laid at t is heard at t + latency().
//
// Not thread-safe: its owner (devices/paced_sink.h) locks around every call
// but latency(), which any thread may call. The clock and the stream must
// outlive the feed.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "core/sound/drift_correction.h"
#include "core/sound/latency_plan.h"
#include "core/sound/render_step.h"
#include "core/sound/sound_counters.h"
#include "core/sound/sound_style.h"
#include "platform/clock.h"
#include "platform/pcm_stream.h"
#include "platform/sound_sink.h"

namespace cwsuite {

class TimelineFeed {
 public:
  // A device may take this long to start playing, and must play steadily
  // this long before anything laid is written (a sound server settling a
  // new stream reports neither room nor queued frames for a while, or a
  // timing that lags).
  static constexpr Nanos kLongestStart{1'500'000'000};
  static constexpr Nanos kSteadyStart{250'000'000};
  // Frames written again in a server's queue must be this far from being
  // heard beyond what the server's sink holds: the write's way there.
  static constexpr Nanos kReplaceMargin{3'000'000};
  // The most a pass woken by a lay may come after it (the render thread
  // runs at a real-time priority): a sound laid sooner than the latency
  // leaves this much room before its first frame can no longer be written.
  static constexpr Nanos kWakeRoom{2'000'000};

  // For the timeline that starts at `epoch`, at kSampleRate. The style's
  // edges, noise and fading are heard; its seed must be settled. A stream
  // of two channels (opened so for a style in stereo: channelsOf()) gets
  // the stereo render, left-right interleaved; counters and pacing stay in
  // frames.
  TimelineFeed(Clock& clock, TimePoint epoch, PcmStream& stream,
               const LatencyPlan& plan, const SoundStyle& style);

  // From the program's side. lay() and cut() return whether what is
  // already written changed, so that a pass is due at once.
  bool lay(const LaidSound& sound);
  bool cut(Ticks at);
  // The latency, held until the next lay().
  Nanos latencyForLay();
  // How much sooner than latency() a sound laid now can be heard in full: a
  // stream that rewrites takes it past its sink's part, the write's way, a
  // pass's wake-up and the tone's lead (and never before what is written
  // for good); nothing for one that does not, or before its sink is known.
  Nanos soonerBy() const;
  // The latency with the drift not made good yet: when the sound laid now
  // is heard, by the device's report. Any thread.
  Nanos latency() const {
    return Nanos(latency_.load() + heardDrift_.load());
  }
  // How often a pass is due, at the shortest latency planned.
  Nanos period() const { return period_; }

  // The start, before anything laid is written: silence up to the fill.
  // startPass() is called about every millisecond after startFill(); it is
  // true once the device plays steadily (or failed, or never started).
  void startFill();
  bool startPass();
  // The first pass: the timeline from now on.
  void begin();
  // One pass: what real time allows, written.
  void pass();
  // The device is new (opened again after it was lost): the feed starts
  // over on it, what is laid kept, at the latency held.
  void restart(PcmStream& stream);
  // While there is no device: what real time has passed is done with.
  void forgetPast();

  const SoundCounters& counters() const { return counters_; }
  // The channels a frame of the stream the style needs: 2 in stereo.
  static int channelsOf(const SoundStyle& style) {
    return RenderStep::stereoOf(style) ? 2 : 1;
  }
  int channels() const { return channels_; }

 private:
  std::int64_t framesOf(Nanos d) const;
  TimePoint timeOfSample(std::int64_t sample) const;
  // The frames the stream took.
  std::int64_t write(const std::int16_t* samples, std::int64_t frames);
  std::int64_t writeSilence(std::int64_t frames);
  // Renders `frames` of the timeline from next_ and writes them.
  void writeTimeline(std::int64_t frames);
  void replaceChanged(TimePoint now);
  // The first timeline frame that can still be written again: heard later
  // than the device's sink holds, and not before fixedFrom_ (next_ for a
  // stream that does not rewrite).
  std::int64_t replaceableFrom(TimePoint now);
  // Moves next_ back to `from` (the drift correction's frames after it
  // given back), the next write going that far back in the stream; returns
  // the stream frames from there to the write position.
  std::int64_t rewindTo(std::int64_t from);
  void followPlan();
  void correctDrift();

  Clock& clock_;
  const TimePoint epoch_;
  PcmStream* stream_;
  bool paced_;
  bool rewrites_;
  // Written by the feed's owner thread under its lock; read by any.
  std::atomic<Nanos::rep> latency_{0};
  std::atomic<Nanos::rep> heardDrift_{0};
  Nanos period_{0};
  std::int64_t fillFrames_ = 0;
  // How far beyond now the queue is written: nothing for a stream that does
  // not rewrite, otherwise kServerAhead and a period more.
  std::int64_t aheadFrames_ = 0;

  RenderStep renderer_;
  int channels_;  // samples a frame: 1, or 2 in stereo (left, right)
  bool held_ = false;  // latencyForLay() came, no lay() since
  // The first timeline frame a lay() or cut() changed since the last pass.
  static constexpr std::int64_t kNothingChanged =
      std::numeric_limits<std::int64_t>::max();
  std::int64_t changedFrom_ = kNothingChanged;

  std::int64_t next_ = 0;   // next timeline sample to write
  std::int64_t first_ = 0;  // the first one written
  long room_ = -1;          // the device's room at this pass, -1 unknown
  // The server's sink part at the last report that told it, -1 unknown.
  Nanos::rep sinkDelay_ = -1;
  // Nothing before this timeline frame is written again (a latency change,
  // a stall's jump or frames skipped came there).
  std::int64_t fixedFrom_ = 0;
  // The drift correction's frames added (> 0) or dropped at timeline frame
  // `at`, while it can still be written again.
  struct Correction {
    std::int64_t at;
    std::int64_t frames;
  };
  std::deque<Correction> corrections_;
  // Stream frames the next write goes back over (rewindTo).
  std::int64_t pendingBack_ = 0;
  TimePoint startUntil_{};
  TimePoint steadySince_{};
  DriftCorrection drift_{kSampleRate};
  LatencyPlan plan_;
  std::vector<float> block_;
  std::vector<std::int16_t> pcmBlock_;
  std::vector<std::int16_t> silence_;
  SoundCounters counters_;
};

}  // namespace cwsuite
