// Sound through a PulseAudio server as its own client: one render thread writes
// the timeline into the server's stream up to the fill and 64 ms more beyond
// real time (silence where nothing is laid yet) and sleeps 32 ms, or until a
// sound is laid or cut; it then writes the queue again from that sound on, over
// the frames the server has not taken yet. So a tone laid at t is heard at t +
// latency() (15 ms by default, growing after an underrun and shrinking back; or
// held by --latency), held there against the server's own timing by frames
// added or dropped in silences, and at once after a stall, as the ALSA sink
// does. There is no thread of the client library, and nothing the server sends
// wakes the render thread: what came is handled at each pass. The server's
// timing is asked for every 200 ms; of its last answers the one that hears
// frames latest is followed on the monotonic clock (PipeWire answers with its
// position after its last period's read). lay, cut and latencyForLay come from
// the program's thread; the connection belongs to the render thread (to the
// constructor and destructor before and after it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/sound/air_noise.h"
#include "core/sound/drift_correction.h"
#include "core/sound/latency_plan.h"
#include "core/sound/server_stream_plan.h"
#include "core/sound/server_timing_window.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_renderer.h"
#include "core/sound/voice_mixer.h"
#include "core/system/notice_sink.h"
#include "platform/clock.h"
#include "platform/sound_sink.h"

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace core {

class PulseSink final : public SoundSink {
 public:
  // Connects to the server (the environment's or the default one) and opens
  // a playback stream on `sink` (empty: the server's default sink) for the
  // timeline that starts at `epoch`; throws DeviceError naming it if it
  // cannot. A stream or server that fails later is reported once on
  // `notices`, from the render thread, and then the sink stays silent. The
  // clock must be the real one (its waits are the client's polls); clock
  // and notices must outlive this object. The style's edges, noise and
  // fading are heard; its rate is not (the stream runs at 48 kHz).
  PulseSink(const std::string& sink, Clock& clock, TimePoint epoch,
            NoticeSink& notices, const SoundStyle& style = {},
            Nanos fixedLatency = Nanos(0));
  // Plays out what is laid up to now (at most the latency), stops the thread
  // and closes the stream and the connection.
  ~PulseSink() override;
  PulseSink(const PulseSink&) = delete;
  PulseSink& operator=(const PulseSink&) = delete;

  void lay(const LaidSound& sound) override;
  void cut(Ticks at) override;
  int highestHertz() const override { return kHighestRenderedHertz; }
  // The latency with the drift not made good yet: when the sound laid now
  // is heard, by the device's report (the screen follows this).
  Nanos latency() const override {
    return Nanos(latency_.load() + heardDrift_.load());
  }
  // The latency, held until the next lay().
  Nanos latencyForLay() override;

  struct Stats {
    long underruns = 0;
    long framesWritten = 0;
    long framesAdded = 0;  // drift correction, inside silences
    long framesDropped = 0;
    long framesSkipped = 0;  // late for the server: a stall made good
    long latencyChanges = 0;
    long passes = 0;
    long replaced = 0;  // writes over queued frames for a sound laid or cut
    bool failed = false;
    // When the server says the next frame written is heard, against when
    // this sink holds it is (its timeline time plus latency()), at the last
    // pass; and the farthest it was, either way, since the first second.
    Nanos heardOff{0};
    Nanos farthestOff{0};
  };
  Stats stats() const;

 private:
  void run();
  // One pass: render what real time allows and write it.
  void pump();
  // Runs the client's loop until `until` or until the stream or the
  // connection is ready or fails; false when it failed (or `until` passed
  // with it still not ready).
  bool settle(TimePoint until);
  // Runs the client's loop until `until` (its events dispatched meanwhile).
  void iterateUntil(TimePoint until);
  // Handles what the server has sent and sends what is queued for it,
  // without waiting.
  void dispatchPending();
  // Asks the server for its timing and waits for the answer, up to `until`.
  void updateTiming(TimePoint until);
  void timingAnswered();
  void waitUntilPlaying();
  // The server's report: from now to when the next frame written is heard,
  // and how many of those frames its stream still holds; false while it has
  // none yet.
  bool report(Nanos& heardIn, std::int64_t& queued);
  void writeSilence(std::int64_t frames);
  // Renders `frames` of the timeline from next_ and writes them, `back`
  // frames before the stream's write position (0: at it).
  void writeTimeline(std::int64_t frames, std::int64_t back);
  void replaceChanged(TimePoint now);
  // The first timeline frame that can still be written again: heard later
  // than the server's sink holds, and not before fixedFrom_.
  std::int64_t replaceableFrom(TimePoint now) const;
  // Moves next_ back to `from` (the drift correction's frames after it
  // given back), the next write going that far back in the stream; returns
  // the stream frames from there to the write position.
  std::int64_t rewindTo(std::int64_t from);
  void followPlan();
  void correctDrift();
  std::int64_t write(const std::int16_t* samples, std::int64_t frames,
                     std::int64_t back = 0);
  // The first failure of the stream or connection, reported once.
  void fail(int error);
  void close();
  bool broken() const;
  TimePoint timeOfSample(std::int64_t sample) const;

  std::string name_;  // "pulse" or "pulse:SINK", for the messages
  Clock& clock_;
  const TimePoint epoch_;
  NoticeSink& notices_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Changed by the render thread only, while no laid sound waits for it.
  std::atomic<Nanos::rep> latency_{0};
  // The drift correction's heard offset, from the render thread.
  std::atomic<Nanos::rep> heardDrift_{0};
  Nanos period_{0};
  std::int64_t fillFrames_ = 0;  // render thread, after the constructor
  std::int64_t mostFrames_ = 0;  // the server's most for the stream

  mutable std::mutex mutex_;
  ToneRenderer renderer_;  // guarded by mutex_
  bool held_ = false;      // latencyForLay() came, no lay() since; by mutex_
  // The first timeline frame a lay() or cut() changed since the last pass;
  // by mutex_, as wake_ (the render thread is to pass at once).
  static constexpr std::int64_t kNothingChanged =
      std::numeric_limits<std::int64_t>::max();
  std::int64_t changedFrom_ = kNothingChanged;
  bool wake_ = false;
  std::condition_variable woken_;

  std::atomic<long> underruns_{0};
  std::atomic<long> framesWritten_{0};
  std::atomic<long> framesAdded_{0};
  std::atomic<long> framesDropped_{0};
  std::atomic<long> framesSkipped_{0};
  std::atomic<long> latencyChanges_{0};
  std::atomic<long> passes_{0};
  std::atomic<long> replaced_{0};
  std::atomic<bool> failed_{false};
  std::atomic<Nanos::rep> heardOff_{0};
  std::atomic<Nanos::rep> farthestOff_{0};

  // The pitch of the last keyed tone laid, for the noise's band.
  std::atomic<int> keyedHertz_{0};

  // Other stations, summed in (they lock themselves); may be null.
  std::shared_ptr<VoiceMixer> voices_;

  // Render thread only (the client's callbacks run in it too).
  std::optional<AirNoise> noise_;
  std::int64_t next_ = 0;   // next timeline sample to write
  std::int64_t first_ = 0;  // the first one written
  long room_ = -1;          // what the stream can take at this pass, -1 unknown
  bool starved_ = false;    // the server ran out since the last pass
  bool started_ = false;    // the server has started playing the stream
  bool rendering_ = false;  // set as the thread starts
  std::int64_t writtenFrames_ = 0;      // the stream's write position
  // How far beyond now the queue is written: the fill and kServerAhead more.
  std::int64_t aheadFrames_ = 0;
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
  ServerTimingWindow answers_{kSampleRate};  // the server's last answers
  std::optional<ServerTiming> timing_;  // the one followed of them
  DriftCorrection drift_{kSampleRate};
  LatencyPlan plan_;
  std::vector<float> block_;
  std::vector<std::int16_t> pcmBlock_;
  std::vector<std::int16_t> silence_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace core
