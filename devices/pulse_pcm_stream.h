// A PulseAudio server's playback stream as a paced sink's stream, the
// programs being the server's own client: 48 kHz, 16-bit mono, its buffer
// sized for the latency plan; it takes frames written ahead and written
// again over those the server has not played. There is no thread of the
// client library: what the server sent is handled in prepare(), finish()
// and waitStarting(). The server's timing is asked for every 200 ms (every
// 20 ms while starting); of its last answers the one that hears frames
// latest is followed on the monotonic clock (PipeWire answers with its
// position after its last period's read). Only calls the client library.
// The render thread owns it after the constructor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/sound/latency_plan.h"
#include "core/sound/server_stream_plan.h"
#include "core/sound/server_timing_window.h"
#include "platform/clock.h"
#include "platform/pcm_stream.h"

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace cwsuite {

class PulsePcmStream final : public PcmStream {
 public:
  // Connects to the server (the environment's or the default one; none is
  // started) and opens a playback stream on `sink` (empty: the server's
  // default sink) for a latency of `fixedLatency` (0: adaptive); throws
  // DeviceError naming it if it cannot. The clock must be the real one (its
  // waits are the client's polls) and outlive the stream. channels: 1, or
  // 2 for left-right interleaved stereo.
  PulsePcmStream(const std::string& sink, Clock& clock, Nanos fixedLatency,
                 int channels = 1);
  ~PulsePcmStream() override;

  // The plan of every stream of the programs' own client.
  static LatencyPlan planFor(Nanos fixedLatency) {
    return LatencyPlan(fixedLatency, kServerStreamShortest);
  }

  // What the server sent is handled here, and its timing asked for.
  void prepare() override;
  void finish(TimePoint until) override;
  void waitStarting(TimePoint until) override;
  bool takeRanDry() override;
  void drain(TimePoint until) override;
  // Reported by interpolation from its last answers, between them.
  PcmReport report() override;
  PcmWrite write(const std::int16_t* samples, std::int64_t frames,
                 std::int64_t back) override;
  bool failed() const override { return failed_; }
  std::string failure() const override { return failure_; }
  bool rewrites() const override { return true; }
  bool paced() const override { return true; }
  std::string name() const override { return name_; }
  int channels() const override { return channels_; }

 private:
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
  void fail(int error);
  void close();
  bool broken() const;

  std::string name_;  // "pulse" or "pulse:SINK", for the messages
  Clock& clock_;
  LatencyPlan plan_;
  int channels_;
  int frameBytes_;  // 16-bit samples, channels_ of them
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::int64_t mostFrames_ = 0;  // the server's most for the stream
  bool starved_ = false;  // the server ran out (its callback)
  bool ranDry_ = false;   // ...and it is not told yet
  bool started_ = false;  // the server has started playing the stream
  std::int64_t writtenFrames_ = 0;  // the stream's write position
  ServerTimingWindow answers_;  // the server's last answers
  std::optional<ServerTiming> timing_;  // the one followed of them
  TimePoint nextUpdate_{};
  TimePoint nextStartUpdate_{};
  bool failed_ = false;
  std::string failure_;
};

}  // namespace cwsuite
