// A live sound output: a render thread feeds the sound timeline to a PCM
// stream (ALSA's, a PulseAudio server's) as the timeline feed decides, about
// every period, or for a stream that rewrites, every 32 ms and at once when a
// sound laid or cut changes what is queued. The stream first plays silence
// until it plays steadily, in the background: a sound laid meanwhile waits in
// ready(). A stream that fails is reported once on `notices` and the output
// goes on silent, or, given a way to open it again, is opened again every
// second until it is back, the timeline kept.
//
// lay, cut, latencyForLay and ready come from the program's thread; the
// stream belongs to the render thread; the feed is shared under the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/sound/latency_plan.h"
#include "core/sound/sound_counters.h"
#include "core/sound/sound_style.h"
#include "core/sound/timeline_feed.h"
#include "core/sound/tone_renderer.h"
#include "core/system/notice_sink.h"
#include "devices/inheriting_mutex.h"
#include "platform/clock.h"
#include "platform/pcm_stream.h"
#include "platform/sound_sink.h"

namespace cwsuite {

class PacedSink : public SoundSink {
 public:
  using Stats = SoundCounters;
  // Opens the stream again after a failure; throws DeviceError while it
  // cannot.
  using Reopen = std::function<std::unique_ptr<PcmStream>()>;

  // For the timeline that starts at `epoch`, on `stream` (which it owns)
  // with `plan`; the thread starts at once. clock and notices must outlive
  // this object. The style's seed must be settled.
  PacedSink(std::unique_ptr<PcmStream> stream, const LatencyPlan& plan,
            Clock& clock, TimePoint epoch, NoticeSink& notices,
            const SoundStyle& style, Reopen reopen = {});
  // Plays out what is laid up to now (at most the latency), stops the thread
  // and closes the stream.
  ~PacedSink() override;
  PacedSink(const PacedSink&) = delete;
  PacedSink& operator=(const PacedSink&) = delete;

  void lay(const LaidSound& sound) override;
  void cut(Ticks at) override;
  int highestHertz() const override { return kHighestRenderedHertz; }
  // The latency with the drift not made good yet: when the sound laid now
  // is heard, by the device's report (the screen follows this).
  Nanos latency() const override { return feed_.latency(); }
  // The latency, held until the next lay().
  Nanos latencyForLay() override;
  Nanos soonerBy() const override;
  // False while the stream starts (at most TimelineFeed::kLongestStart).
  bool ready() const override { return ready_.load(); }

  Stats stats() const;
  // Whether the stream is written ahead and over (a sound server's).
  bool rewrites() const { return rewrites_; }

 private:
  void run();
  // The start: false when stopping.
  bool startUp();
  // Passes until the stream fails or the sink stops.
  void feed();
  // After a failure: true with a new stream, false when stopping.
  bool reconnect();
  // Waits up to `until`, or until stopping; false when stopping.
  bool pause(TimePoint until);

  Clock& clock_;
  NoticeSink& notices_;
  Reopen reopen_;
  const bool rewrites_;
  std::unique_ptr<PcmStream> stream_;  // render thread
  mutable InheritingMutex mutex_;  // the render thread's priority passes to its holder
  std::condition_variable_any woken_;
  bool wake_ = false;      // by mutex_: a pass is due at once
  bool failed_ = false;    // by mutex_
  long reconnects_ = 0;    // by mutex_
  TimelineFeed feed_;      // by mutex_, but for latency()
  std::atomic<bool> ready_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The paced sink on the ALSA PCM `name` ("default", "null", "hw:0"...): the
// timeline rendered 3 ms behind real time into a short queue (20 ms in all
// by default, 25 ms through a sound server's plugin, growing after an
// underrun and shrinking back; or held by fixedLatency), written about every
// 8 ms. A device that fails later is reported once and then stays silent.
// Throws DeviceError naming it if it cannot be opened.
std::unique_ptr<PacedSink> openAlsaSink(const std::string& name, Clock& clock,
                                        TimePoint epoch, NoticeSink& notices,
                                        const SoundStyle& style = {},
                                        Nanos fixedLatency = Nanos(0));

// The paced sink on a PulseAudio server's stream, the programs being its own
// client, on `sink` (empty: the server's default sink): written up to the
// fill and 64 ms more beyond real time every 32 ms, and over what the server
// has not played yet as soon as a sound is laid or cut (15 ms by default). A
// server that goes away (killed, restarted) is said once, and the stream
// opened again every second until it is back, as PulseAudio's clients do.
// The clock must be the real one. Throws DeviceError naming it if no server
// takes the stream now (none is started).
std::unique_ptr<PacedSink> openPulseSink(const std::string& sink, Clock& clock,
                                         TimePoint epoch, NoticeSink& notices,
                                         const SoundStyle& style = {},
                                         Nanos fixedLatency = Nanos(0));

}  // namespace cwsuite
