#include "devices/alsa_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

#include "core/sound/air_sound.h"
#include "core/system/errors.h"
#include "devices/realtime_priority.h"

namespace core {
namespace {

using namespace std::chrono_literals;

// The render thread wakes every period and renders up to `kLag` behind now,
// late enough that the sounds there are laid and their edges known.
constexpr auto kPeriod = 5ms;
constexpr auto kLag = 10ms;
// What stays queued in the device: the steady part of the latency.
constexpr auto kFill = 20ms;
// The device's own buffer, room above the fill for late passes.
constexpr unsigned kBufferMicros = 80000;
// ALSA's own messages go to stderr beside ours; the errors it returns say
// the same, and we report those once, in our words.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::int64_t framesOf(Nanos d) {
  return d.count() * kSampleRate / 1'000'000'000;
}

}  // namespace

AlsaSink::AlsaSink(const std::string& name, Clock& clock, TimePoint epoch,
                   NoticeSink& notices, const SoundStyle& style)
    : name_(name),
      clock_(clock),
      epoch_(epoch),
      notices_(notices),
      renderer_(makeToneRenderer(style, kSampleRate)),
      noise_(makeAirNoise(style, kSampleRate)) {
  const auto refuse = [&](const char* what, int error) {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    throw DeviceError("cannot " + std::string(what) + " the sound device " +
                      name + ": " + snd_strerror(error));
  };
  static const bool quiet = (snd_lib_error_set_handler(quietAlsa), true);
  (void)quiet;
  int error = snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error < 0) refuse("open", error);
  error = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16,
                             SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                             kBufferMicros);
  if (error < 0) refuse("set up", error);
  fillFrames_ = framesOf(kFill);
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
  latency_ = std::chrono::duration_cast<Nanos>(kLag + kFill);
  thread_ = std::thread([this] { run(); });
}

AlsaSink::~AlsaSink() {
  bool stopped;
  {
    std::lock_guard lock(mutex_);
    stopped = stopped_;
  }
  // Unless stopped at once, the sound up to now is still to be heard: let
  // the thread render it, then let the device play out its fill.
  if (!stopped) clock_.sleepUntil(clock_.now() + kLag + 2 * kPeriod);
  stopping_ = true;
  thread_.join();
  if (pcm_ != nullptr) {
    if (stopped) {
      snd_pcm_drop(pcm_);
    } else {
      snd_pcm_drain(pcm_);
    }
    snd_pcm_close(pcm_);
  }
}

void AlsaSink::lay(const LaidSound& sound) {
  if (sound.keyed && sound.audible) keyedHertz_ = sound.hertz;
  std::lock_guard lock(mutex_);
  stopped_ = false;
  renderer_.add(sound);
}

void AlsaSink::cut(TimelineTicks at) {
  std::lock_guard lock(mutex_);
  renderer_.cut(at);
}

// Everything laid is dropped, so where it was to be cut does not matter.
void AlsaSink::stopNow(TimelineTicks /*at*/) {
  std::lock_guard lock(mutex_);
  renderer_.clear();
  dropRequested_ = true;
  stopped_ = true;
}

AlsaSink::Stats AlsaSink::stats() const {
  Stats s;
  s.underruns = underruns_;
  s.framesWritten = framesWritten_;
  s.framesAdded = framesAdded_;
  s.framesDropped = framesDropped_;
  s.failed = failed_;
  s.paced = paced_;
  return s;
}

TimePoint AlsaSink::timeOfSample(std::int64_t sample) const {
  return epoch_ + Nanos(sample * 1'000'000'000 / kSampleRate);
}

void AlsaSink::run() {
  becomeTimingThread(kSoundPriority);
  next_ = framesOf(clock_.now() - epoch_ - kLag);
  first_ = next_;
  prefill();
  TimePoint wake = clock_.now();
  while (!stopping_ && pcm_ != nullptr) {
    pump();
    wake += kPeriod;
    const TimePoint now = clock_.now();
    // Never catch up passes in a burst after a stall: one pass does it all.
    if (wake < now) wake = now;
    clock_.sleepUntil(wake);
  }
}

void AlsaSink::prefill() {
  pcmBlock_.assign(static_cast<std::size_t>(fillFrames_), 0);
  write(pcmBlock_.data(), fillFrames_);
}

void AlsaSink::pump() {
  bool drop = false;
  {
    std::lock_guard lock(mutex_);
    std::swap(drop, dropRequested_);
  }
  // Never ahead of real time: the null PCM takes samples as fast as given.
  const std::int64_t limit = framesOf(clock_.now() - epoch_ - kLag);
  if (drop) {
    // Ctrl-Break: throw away what the device holds and go on from now.
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
    next_ = limit;
    prefill();
    return;
  }
  if (limit <= next_) return;
  correctDrift();
  const std::int64_t frames = limit - next_;
  if (frames <= 0) return;
  block_.resize(static_cast<std::size_t>(frames));
  {
    std::lock_guard lock(mutex_);
    renderer_.render(next_, block_);
    renderer_.forget(next_ + frames);
  }
  if (noise_) {
    if (const int hertz = keyedHertz_; hertz != 0) noise_->retune(hertz);
    noise_->addTo(block_);
  }
  pcmBlock_.resize(block_.size());
  for (std::size_t i = 0; i < block_.size(); ++i) {
    pcmBlock_[i] = static_cast<std::int16_t>(
        std::lrint(std::clamp(block_[i], -1.0f, 1.0f) * 32767));
  }
  if (write(pcmBlock_.data(), frames)) next_ += frames;
}

void AlsaSink::correctDrift() {
  if (!paced_) return;
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0) return;
  // When the next frame written will be heard, against when it should be.
  const Nanos heardLate = clock_.now() +
                          Nanos(delay * 1'000'000'000LL / kSampleRate) -
                          (timeOfSample(next_) + latency_);
  bool silent;
  {
    std::lock_guard lock(mutex_);
    // Only inside a silence, where frames added or dropped cannot be heard.
    silent = renderer_.silentIn(next_, DriftCorrection::kMostStep);
  }
  const std::int64_t change = drift_.pass(heardLate, next_ - first_, silent);
  if (change < 0) {
    next_ -= change;
    framesDropped_ -= change;
  } else if (change > 0) {
    pcmBlock_.assign(static_cast<std::size_t>(change), 0);
    if (write(pcmBlock_.data(), change)) framesAdded_ += change;
  }
}

bool AlsaSink::write(const std::int16_t* samples, std::int64_t frames) {
  while (frames > 0 && pcm_ != nullptr) {
    const snd_pcm_sframes_t n =
        snd_pcm_writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
    if (n >= 0) {
      samples += n;
      frames -= n;
      framesWritten_ += n;
      continue;
    }
    if (n == -EINTR || n == -EAGAIN) continue;
    if (n == -EPIPE) ++underruns_;
    const int error = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
    if (error < 0) {
      fail(error);
      return false;
    }
    if (n == -EPIPE) {
      // Refill the steady buffer so the heard time stays where it was.
      std::vector<std::int16_t> silence(static_cast<std::size_t>(fillFrames_),
                                        0);
      snd_pcm_writei(pcm_, silence.data(),
                     static_cast<snd_pcm_uframes_t>(fillFrames_));
    }
  }
  return pcm_ != nullptr;
}

void AlsaSink::fail(int error) {
  notices_.notice("sound device " + name_ + " failed (" + snd_strerror(error) +
                  "); going on without sound");
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
  failed_ = true;
}

}  // namespace core
