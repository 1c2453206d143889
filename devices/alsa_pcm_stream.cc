#include "devices/alsa_pcm_stream.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/sound/samples.h"
#include "core/sound/tone_renderer.h"
#include "core/system/errors.h"
#include "devices/alsa_messages.h"

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

// The device's own buffer: room above the longest latency for late passes.
constexpr Nanos kBufferRoom = 20ms;
std::int64_t framesOf(Nanos d) { return samplesIn(d, kSampleRate); }

}  // namespace

AlsaPcmStream::AlsaPcmStream(const std::string& name, Clock& clock,
                             Nanos fixedLatency, int channels)
    : name_(name),
      clock_(clock),
      channels_(channels == 2 ? 2 : 1),
      plan_(fixedLatency) {
  const auto refuse = [&](const char* what, int error) {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    throw DeviceError("cannot " + std::string(what) + " the sound device " +
                      name + ": " + snd_strerror(error));
  };
  silenceAlsaMessages();
  // Never blocking: a device that takes no more for a while must not hold
  // the thread, whose clock decides what is written.
  int error = snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_PLAYBACK,
                           SND_PCM_NONBLOCK);
  if (error < 0) refuse("open", error);
  // A sound server's plugin (PulseAudio's, PipeWire's) needs a deeper
  // queue than a card to never run dry in the server.
  if (snd_pcm_type(pcm_) == SND_PCM_TYPE_IOPLUG) {
    plan_ = LatencyPlan(fixedLatency, LatencyPlan::kServerShortest);
  }
  const std::int64_t fillFrames = framesOf(LatencyPlan::fillOf(plan_.wanted()));
  error = setHardware(framesOf(plan_.longest() + kBufferRoom), fillFrames / 2);
  if (error < 0) refuse("set up", error);
  snd_pcm_sw_params_t* sw = nullptr;
  error = snd_pcm_sw_params_malloc(&sw);
  if (error < 0) refuse("set up", error);
  snd_pcm_sw_params_current(pcm_, sw);
  // Start as soon as the fill is queued, not when the whole buffer is.
  snd_pcm_sw_params_set_start_threshold(
      pcm_, sw, static_cast<snd_pcm_uframes_t>(fillFrames));
  error = snd_pcm_sw_params(pcm_, sw);
  snd_pcm_sw_params_free(sw);
  if (error < 0) refuse("set up", error);
  paced_ = snd_pcm_type(pcm_) != SND_PCM_TYPE_NULL;
}

AlsaPcmStream::~AlsaPcmStream() {
  if (pcm_ != nullptr) snd_pcm_close(pcm_);
}

// A small period: a sound server starts a stream, and starts it again after
// an underrun, only once a period is queued (PulseAudio's prebuffer), so the
// period must sit inside the least the queue holds; but it asks for more a
// period at a time, each request a wake-up of its client thread, so the
// period is half the fill.
int AlsaPcmStream::setHardware(std::int64_t bufferFrames,
                               std::int64_t periodFrames) {
  snd_pcm_hw_params_t* hw = nullptr;
  int error = snd_pcm_hw_params_malloc(&hw);
  if (error < 0) return error;
  unsigned rate = kSampleRate;
  auto buffer = static_cast<snd_pcm_uframes_t>(bufferFrames);
  auto period = static_cast<snd_pcm_uframes_t>(periodFrames);
  int dir = 0;
  const int steps[] = {
      snd_pcm_hw_params_any(pcm_, hw),
      snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1),
      snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED),
      snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16),
      snd_pcm_hw_params_set_channels(pcm_, hw,
                                     static_cast<unsigned>(channels_)),
      snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0),
      snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer),
      snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &dir),
  };
  for (const int step : steps) {
    if (step < 0) {
      snd_pcm_hw_params_free(hw);
      return step;
    }
  }
  error = snd_pcm_hw_params(pcm_, hw);
  snd_pcm_hw_params_free(hw);
  if (error < 0) return error;
  snd_pcm_uframes_t granted = 0;
  snd_pcm_uframes_t grantedPeriod = 0;
  error = snd_pcm_get_params(pcm_, &granted, &grantedPeriod);
  if (error < 0) return error;
  bufferFrames_ = static_cast<std::int64_t>(granted);
  return 0;
}

// Room and delay in one call: through a sound server's plugin each call
// takes its client's lock and reads its clock.
PcmReport AlsaPcmStream::report() {
  PcmReport r;
  if (pcm_ == nullptr) return r;
  snd_pcm_sframes_t room = 0;
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_avail_delay(pcm_, &room, &delay) < 0) return r;
  r.known = true;
  r.playing = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
  // Rounded up, so that the frames of it are the delay's.
  r.heardIn = Nanos((static_cast<std::int64_t>(delay) * 1'000'000'000 +
                     kSampleRate - 1) /
                    kSampleRate);
  r.room = room;
  r.queued = room >= 0 ? std::max<std::int64_t>(0, bufferFrames_ - room) : -1;
  return r;
}

PcmWrite AlsaPcmStream::write(const std::int16_t* samples, std::int64_t frames,
                              std::int64_t /*back*/) {
  PcmWrite w;
  while (frames > 0 && pcm_ != nullptr) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (n >= 0) {
      samples += n * channels_;
      frames -= n;
      w.taken += n;
      continue;
    }
    if (n == -EINTR) continue;
    // Full: the rest waits for the next pass.
    if (n == -EAGAIN) break;
    const int error = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    if (error < 0) fail(error);
    if (n == -EPIPE) {
      w.ranDry = true;
      break;
    }
    if (error < 0) break;
  }
  return w;
}

void AlsaPcmStream::drain(TimePoint /*until*/) {
  if (pcm_ == nullptr) return;
  // The drain waits for the device, which a non-blocking PCM would not.
  snd_pcm_nonblock(pcm_, 0);
  snd_pcm_drain(pcm_);
}

void AlsaPcmStream::fail(int error) {
  failure_ = snd_strerror(error);
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

}  // namespace cwsuite
