// Sound through ALSA: a render thread renders the timeline 3 ms behind real
// time and writes it into a short queue (20 ms in all by default, growing
// after an underrun and shrinking back; or held by --latency), so a tone
// laid at t is heard at t + latency(), held there by frames added or dropped
// in silences as the device's clock runs off the monotonic one, and at once
// after a stall. Writes never block. lay, cut and latencyForLay come from
// the program's thread; the PCM belongs to the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/sound/air_noise.h"
#include "core/sound/drift_correction.h"
#include "core/sound/latency_plan.h"
#include "core/sound/sound_style.h"
#include "core/sound/tone_renderer.h"
#include "core/sound/voice_mixer.h"
#include "core/system/notice_sink.h"
#include "platform/clock.h"
#include "platform/sound_sink.h"

typedef struct _snd_pcm snd_pcm_t;

namespace core {

class AlsaSink final : public SoundSink {
 public:
  // Opens the PCM `name` ("default", "null", "hw:0"...) for the timeline that
  // starts at `epoch`; throws DeviceError naming it if it cannot. A device
  // that fails later is reported once on `notices`, from the render thread,
  // and then stays silent. clock and notices must outlive this object.
  // The style's edges, noise and fading are heard; its rate is not (the
  // device runs at 48 kHz). Its seed must be settled.
  AlsaSink(const std::string& name, Clock& clock, TimePoint epoch,
           NoticeSink& notices, const SoundStyle& style = {},
           Nanos fixedLatency = Nanos(0));
  // Plays out what is laid up to now (at most the latency), stops the thread
  // and closes the device.
  ~AlsaSink() override;
  AlsaSink(const AlsaSink&) = delete;
  AlsaSink& operator=(const AlsaSink&) = delete;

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
    long framesSkipped = 0;  // late for the device: a stall made good
    long latencyChanges = 0;
    bool failed = false;
    bool paced = false;  // the device keeps time (not the null PCM)
  };
  Stats stats() const;

 private:
  void run();
  // One pass: render what real time allows and write it.
  void pump();
  int setHardware(std::int64_t bufferFrames, std::int64_t periodFrames);
  void waitUntilPlaying();
  // The frames the device took.
  std::int64_t writeSilence(std::int64_t frames);
  // Moves the latency to the plan's, inside a silence.
  void followPlan();
  void correctDrift();
  // The frames the device took (fewer when full or failed).
  std::int64_t write(const std::int16_t* samples, std::int64_t frames);
  void fail(int error);
  TimePoint timeOfSample(std::int64_t sample) const;

  std::string name_;
  Clock& clock_;
  const TimePoint epoch_;
  NoticeSink& notices_;
  snd_pcm_t* pcm_ = nullptr;
  // Changed by the render thread only, while no laid sound waits for it.
  std::atomic<Nanos::rep> latency_{0};
  // The drift correction's heard offset, from the render thread.
  std::atomic<Nanos::rep> heardDrift_{0};
  Nanos period_{0};
  std::int64_t fillFrames_ = 0;  // render thread, after the constructor
  std::int64_t bufferFrames_ = 0;  // the device's buffer, as granted

  bool paced_ = false;

  mutable std::mutex mutex_;
  ToneRenderer renderer_;  // guarded by mutex_
  bool held_ = false;      // latencyForLay() came, no lay() since; by mutex_

  std::atomic<long> underruns_{0};
  std::atomic<long> framesWritten_{0};
  std::atomic<long> framesAdded_{0};
  std::atomic<long> framesDropped_{0};
  std::atomic<long> framesSkipped_{0};
  std::atomic<long> latencyChanges_{0};
  std::atomic<bool> failed_{false};

  // The pitch of the last keyed tone laid, for the noise's band.
  std::atomic<int> keyedHertz_{0};

  // Other stations, summed in (they lock themselves); may be null.
  std::shared_ptr<VoiceMixer> voices_;

  // Render thread only.
  std::optional<AirNoise> noise_;
  std::int64_t next_ = 0;   // next timeline sample to write
  std::int64_t first_ = 0;  // the first one written
  long room_ = -1;          // the device's room at this pass, -1 unknown
  DriftCorrection drift_{kSampleRate};
  LatencyPlan plan_;
  std::vector<float> block_;
  std::vector<std::int16_t> pcmBlock_;
  std::vector<std::int16_t> silence_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace core
