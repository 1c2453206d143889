#include "devices/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/sound/air_sound.h"
#include "core/sound/pcm16.h"
#include "core/sound/samples.h"
#include "core/sound/stall_jump.h"
#include "core/system/errors.h"
#include "devices/alsa_messages.h"
#include "devices/realtime_priority.h"

namespace core {
namespace {

using namespace std::chrono_literals;

// The device's own buffer: room above the longest latency for late passes.
constexpr Nanos kBufferRoom = 20ms;
// The longest the device may take to start playing, and how long it must
// play steadily first.
constexpr Nanos kLongestStart = 1500ms;
constexpr Nanos kSteadyStart = 250ms;
std::int64_t framesOf(Nanos d) { return samplesIn(d, kSampleRate); }

}  // namespace

AlsaSink::AlsaSink(const std::string& name, Clock& clock, TimePoint epoch,
                   NoticeSink& notices, const SoundStyle& style,
                   Nanos fixedLatency)
    : name_(name),
      clock_(clock),
      epoch_(epoch),
      notices_(notices),
      renderer_(makeToneRenderer(style, kSampleRate)),
      voices_(style.voices),
      noise_(makeAirNoise(style, kSampleRate)),
      plan_(fixedLatency) {
  if (voices_) voices_->open(kSampleRate);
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
  error = setHardware(framesOf(plan_.longest() + kBufferRoom),
                      framesOf(LatencyPlan::fillOf(plan_.wanted())) / 2);
  if (error < 0) refuse("set up", error);
  latency_ = plan_.wanted().count();
  period_ = plan_.period();
  fillFrames_ = framesOf(LatencyPlan::fillOf(plan_.wanted()));
  snd_pcm_sw_params_t* sw = nullptr;
  error = snd_pcm_sw_params_malloc(&sw);
  if (error < 0) refuse("set up", error);
  snd_pcm_sw_params_current(pcm_, sw);
  // Start as soon as the fill is queued, not when the whole buffer is.
  snd_pcm_sw_params_set_start_threshold(
      pcm_, sw, static_cast<snd_pcm_uframes_t>(fillFrames_));
  error = snd_pcm_sw_params(pcm_, sw);
  snd_pcm_sw_params_free(sw);
  if (error < 0) refuse("set up", error);
  paced_ = snd_pcm_type(pcm_) != SND_PCM_TYPE_NULL;
  if (paced_) waitUntilPlaying();
  thread_ = std::thread([this] { run(); });
}

// A small period: a sound server starts a stream, and starts it again after
// an underrun, only once a period is queued (PulseAudio's prebuffer), so the
// period must sit inside the least the queue holds; but it asks for more a
// period at a time, each request a wake-up of its client thread, so the
// period is half the fill.
int AlsaSink::setHardware(std::int64_t bufferFrames, std::int64_t periodFrames) {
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
      snd_pcm_hw_params_set_channels(pcm_, hw, 1),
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

AlsaSink::~AlsaSink() {
  // The sound up to now is still to be heard: let the thread render it, then
  // let the device play out its fill.
  clock_.sleepUntil(clock_.now() + LatencyPlan::kLag + 2 * period_);
  stopping_ = true;
  thread_.join();
  if (pcm_ != nullptr) {
    // The drain waits for the device, which a non-blocking PCM would not.
    snd_pcm_nonblock(pcm_, 0);
    snd_pcm_drain(pcm_);
    snd_pcm_close(pcm_);
  }
}

void AlsaSink::lay(const LaidSound& sound) {
  if (sound.keyed && sound.audible) keyedHertz_ = sound.hertz;
  std::lock_guard lock(mutex_);
  held_ = false;
  renderer_.add(sound);
}

Nanos AlsaSink::latencyForLay() {
  std::lock_guard lock(mutex_);
  held_ = true;
  return Nanos(latency_.load());
}

void AlsaSink::cut(Ticks at) {
  std::lock_guard lock(mutex_);
  // A stop during a keyed request's wait ends it without its lay.
  held_ = false;
  renderer_.cut(at);
}

AlsaSink::Stats AlsaSink::stats() const {
  Stats s;
  s.underruns = underruns_;
  s.framesWritten = framesWritten_;
  s.framesAdded = framesAdded_;
  s.framesDropped = framesDropped_;
  s.framesSkipped = framesSkipped_;
  s.latencyChanges = latencyChanges_;
  s.failed = failed_;
  s.paced = paced_;
  return s;
}

TimePoint AlsaSink::timeOfSample(std::int64_t sample) const {
  return epoch_ + timeOfSamples(sample, kSampleRate);
}

// A sound server may take a few hundred milliseconds to settle a new
// stream: through PulseAudio's ALSA plugin it plays a little, then for a
// while reports neither room nor queued frames. Sound laid then would be
// lost. So the device is fed silence here, before anything can be laid,
// until it has taken frames steadily for kSteadyStart (the program starts
// about half a second later through PulseAudio).
void AlsaSink::waitUntilPlaying() {
  const TimePoint until = clock_.now() + kLongestStart;
  TimePoint steadySince = clock_.now();
  for (;;) {
    const TimePoint now = clock_.now();
    if (now >= until) return;
    snd_pcm_sframes_t queued = 0;
    if (snd_pcm_delay(pcm_, &queued) < 0) queued = 0;
    const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
    const bool running = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
    if (!running || (room <= 0 && queued < fillFrames_ / 2)) steadySince = now;
    if (now - steadySince >= kSteadyStart) return;
    if (queued < fillFrames_) writeSilence(fillFrames_ - queued);
    clock_.sleepUntil(now + 1ms);
  }
}

void AlsaSink::run() {
  becomeTimingThread(kSoundPriority);
  next_ = framesOf(clock_.now() - epoch_ - LatencyPlan::kLag);
  first_ = next_;
  // The steady part of the latency, less what the start left queued.
  snd_pcm_sframes_t queued = 0;
  if (!paced_ || snd_pcm_delay(pcm_, &queued) < 0) queued = 0;
  writeSilence(fillFrames_ - queued);
  TimePoint wake = clock_.now();
  while (!stopping_ && pcm_ != nullptr) {
    pump();
    wake += period_;
    const TimePoint now = clock_.now();
    // Never catch up passes in a burst after a stall: one pass does it all.
    if (wake < now) wake = now;
    clock_.sleepUntil(wake);
  }
}

std::int64_t AlsaSink::writeSilence(std::int64_t frames) {
  if (frames <= 0) return 0;
  if (room_ >= 0) room_ = std::max<long>(0, room_ - static_cast<long>(frames));
  silence_.assign(static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)),
                  0);
  return write(silence_.data(), frames);
}

void AlsaSink::pump() {
  const TimePoint now = clock_.now();
  // Never ahead of real time: the null PCM takes samples as fast as given.
  const std::int64_t limit = framesOf(now - epoch_ - LatencyPlan::kLag);
  if (limit <= next_) return;
  plan_.pass(now);
  followPlan();
  correctDrift();
  std::int64_t frames = limit - next_;
  if (paced_) {
    // What the device cannot take now is late already: skip it, so that
    // the frame written last is the one due now.
    const snd_pcm_sframes_t room = room_;
    if (room >= 0 && frames > room) {
      next_ += frames - room;
      framesSkipped_ += frames - room;
      frames = room;
    }
  }
  if (frames <= 0) return;
  block_.resize(static_cast<std::size_t>(frames));
  {
    std::lock_guard lock(mutex_);
    renderer_.render(next_, block_);
  }
  // Other stations (a pileup): summed before the receiver's noise.
  if (voices_) voices_->addTo(next_, block_);
  if (noise_) {
    if (const int hertz = keyedHertz_; hertz != 0) noise_->retune(hertz);
    noise_->addTo(block_);
  }
  pcmBlock_.resize(block_.size());
  toPcm16(block_, pcmBlock_);
  const std::int64_t written = write(pcmBlock_.data(), frames);
  next_ += written;
  std::lock_guard lock(mutex_);
  renderer_.forget(next_);
}

void AlsaSink::followPlan() {
  const Nanos current(latency_.load());
  const Nanos wanted = plan_.wanted();
  if (wanted == current) return;
  const std::int64_t change = framesOf(wanted) - framesOf(current);
  {
    std::lock_guard lock(mutex_);
    // Only while nothing laid is still to be heard and no tone is on its
    // way with the latency it was given (its key line follows that one).
    if (held_ || renderer_.lastSample() > next_) return;
    latency_ = wanted.count();
  }
  ++latencyChanges_;
  fillFrames_ += change;
  if (change > 0) {
    // Longer: silence queued before the next frame.
    framesAdded_ += writeSilence(change);
  } else {
    next_ -= change;
    framesDropped_ -= change;
  }
}

void AlsaSink::correctDrift() {
  if (!paced_) return;
  // Room and delay in one call: through a sound server's plugin each call
  // takes its client's lock and reads its clock.
  snd_pcm_sframes_t delay = 0;
  room_ = -1;
  if (snd_pcm_avail_delay(pcm_, &room_, &delay) < 0) {
    room_ = -1;
    return;
  }
  // When the next frame written will be heard, against when it should be.
  const Nanos heardLate = clock_.now() +
                          timeOfSamples(delay, kSampleRate) -
                          (timeOfSample(next_) + Nanos(latency_.load()));
  // A stall: made good at once, sound or not, by no more than the frames
  // the device holds beyond what it should hold now (the fill, less what
  // real time has drained of it since the last write).
  const std::int64_t due =
      framesOf(clock_.now() - epoch_ - LatencyPlan::kLag) - next_;
  const std::int64_t queued =
      room_ >= 0 ? std::max<std::int64_t>(0, bufferFrames_ - room_) : -1;
  const StallJump jump =
      stallJump(heardLate, queued, fillFrames_ - due, kSampleRate);
  if (jump.skip > 0) {
    next_ += jump.skip;
    framesSkipped_ += jump.skip;
    return;
  }
  if (jump.add > 0) {
    framesAdded_ += writeSilence(jump.add);
    return;
  }
  bool silent;
  {
    std::lock_guard lock(mutex_);
    // Only inside a silence, where frames added or dropped cannot be heard.
    silent = renderer_.silentIn(next_, DriftCorrection::kMostStep);
  }
  if (voices_) silent = silent && voices_->silentIn(next_, DriftCorrection::kMostStep);
  const std::int64_t change = drift_.pass(heardLate, next_ - first_, silent);
  heardDrift_ = drift_.heardOff().count();
  if (change < 0) {
    next_ -= change;
    framesDropped_ -= change;
  } else if (change > 0) {
    framesAdded_ += writeSilence(change);
  }
}

std::int64_t AlsaSink::write(const std::int16_t* samples,
                             std::int64_t frames) {
  std::int64_t written = 0;
  while (frames > 0 && pcm_ != nullptr) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (n >= 0) {
      samples += n;
      frames -= n;
      written += n;
      framesWritten_ += n;
      continue;
    }
    if (n == -EINTR) continue;
    // Full: the rest waits for the next pass.
    if (n == -EAGAIN) break;
    if (n == -EPIPE) {
      ++underruns_;
      plan_.underrun(clock_.now());
    }
    const int error = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    if (error < 0) {
      fail(error);
      break;
    }
    if (n == -EPIPE) {
      // Refill the steady part so the heard time stays where it was.
      silence_.assign(static_cast<std::size_t>(fillFrames_), 0);
      snd_pcm_writei(pcm_, silence_.data(),
                     static_cast<snd_pcm_uframes_t>(fillFrames_));
    }
  }
  return written;
}

void AlsaSink::fail(int error) {
  notices_.notice("sound device " + name_ + " failed (" + snd_strerror(error) +
                  "); going on without sound");
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
  failed_ = true;
}

}  // namespace core
