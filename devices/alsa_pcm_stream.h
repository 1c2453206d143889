// An ALSA PCM as a paced sink's stream: opened non-blocking for playback at
// 48 kHz, 16-bit mono or interleaved stereo, its buffer and period sized for the latency plan;
// writes at the write position only. Only calls ALSA. The render thread owns
// it after the constructor.
#pragma once

#include <cstdint>
#include <string>

#include "core/sound/latency_plan.h"
#include "platform/clock.h"
#include "platform/pcm_stream.h"

typedef struct _snd_pcm snd_pcm_t;

namespace cwsuite {

class AlsaPcmStream final : public PcmStream {
 public:
  // Opens the PCM `name` ("default", "null", "hw:0"...) for a latency of
  // `fixedLatency` (0: adaptive); throws DeviceError naming it if it cannot.
  // The clock must outlive the stream. channels: 1, or 2 for left-right
  // interleaved stereo.
  AlsaPcmStream(const std::string& name, Clock& clock, Nanos fixedLatency,
                int channels = 1);
  ~AlsaPcmStream() override;

  // The plan for this device (a sound server's plugin needs a deeper queue
  // than a card to never run dry in the server).
  const LatencyPlan& plan() const { return plan_; }

  std::string name() const override { return name_; }
  bool paced() const override { return paced_; }
  int channels() const override { return channels_; }
  bool rewrites() const override { return false; }
  PcmReport report() override;
  PcmWrite write(const std::int16_t* samples, std::int64_t frames,
                 std::int64_t back) override;
  bool failed() const override { return pcm_ == nullptr; }
  std::string failure() const override { return failure_; }
  void waitStarting(TimePoint until) override { clock_.sleepUntil(until); }
  void drain(TimePoint until) override;

 private:
  int setHardware(std::int64_t bufferFrames, std::int64_t periodFrames);
  void fail(int error);

  std::string name_;
  Clock& clock_;
  int channels_;
  snd_pcm_t* pcm_ = nullptr;
  LatencyPlan plan_;
  std::int64_t bufferFrames_ = 0;  // the device's buffer, as granted
  bool paced_ = false;
  std::string failure_;
};

}  // namespace cwsuite
