#include "devices/pulse_sink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>

#include "core/sound/air_sound.h"
#include "core/sound/pcm16.h"
#include "core/sound/samples.h"
#include "core/sound/stall_jump.h"
#include "core/system/errors.h"
#include "devices/realtime_priority.h"

namespace core {
namespace {

using namespace std::chrono_literals;

constexpr int kFrameBytes = 2;  // 16-bit mono
// The longest the server may take to answer and to accept the stream, and
// to start playing it.
constexpr Nanos kLongestConnect = 3000ms;
constexpr Nanos kLongestStart = 1500ms;
constexpr Nanos kSteadyStart = 250ms;
// How often the server's timing is asked for while starting, and then: each
// answer is a wake-up; between them the heard time follows the monotonic
// clock, and the drift correction sees any drift within a few answers.
constexpr Nanos kStartUpdates = 20ms;
constexpr Nanos kTimingUpdates = 200ms;
// Frames replaced in the server's queue must be this far from being heard
// beyond what the server's sink holds: the write's way to the server.
constexpr Nanos kReplaceMargin = 3ms;
// What playing out the queue at the end may take beyond the latency.
constexpr Nanos kDrainRoom = 500ms;

std::int64_t framesOf(Nanos d) { return samplesIn(d, kSampleRate); }

// The monotonic clock's time as the standard library's steady clock, which
// is the same clock on Linux, for a wait that a lay() can end early.
std::chrono::steady_clock::time_point steadyTime(TimePoint t) {
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          t.time_since_epoch()));
}

}  // namespace

PulseSink::PulseSink(const std::string& sink, Clock& clock, TimePoint epoch,
                     NoticeSink& notices, const SoundStyle& style,
                     Nanos fixedLatency)
    : name_(sink.empty() ? "pulse" : "pulse:" + sink),
      clock_(clock),
      epoch_(epoch),
      notices_(notices),
      renderer_(makeToneRenderer(style, kSampleRate)),
      voices_(style.voices),
      noise_(makeAirNoise(style, kSampleRate)),
      plan_(fixedLatency, kServerStreamShortest) {
  if (voices_) voices_->open(kSampleRate);
  const auto refuse = [&](const std::string& why) {
    close();
    throw DeviceError("cannot open the sound device " + name_ + ": " + why);
  };
  const auto serverError = [&] {
    return std::string(pa_strerror(pa_context_errno(context_)));
  };
  loop_ = pa_mainloop_new();
  if (loop_ == nullptr) refuse("out of memory");
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "cwsuite");
  if (context_ == nullptr) refuse("out of memory");
  // No server started behind the user's back: one that is not there is an
  // error to report, as a missing device is.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) <
      0) {
    refuse(serverError());
  }
  const TimePoint until = clock_.now() + kLongestConnect;
  if (!settle(until)) {
    refuse(broken() ? serverError() : "the server does not answer");
  }
  const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate, 1};
  stream_ = pa_stream_new(context_, "Morse", &format, nullptr);
  if (stream_ == nullptr) refuse(serverError());
  pa_stream_set_underflow_callback(
      stream_, [](pa_stream*, void* self) {
        static_cast<PulseSink*>(self)->starved_ = true;
      },
      this);
  pa_stream_set_started_callback(
      stream_, [](pa_stream*, void* self) {
        static_cast<PulseSink*>(self)->started_ = true;
      },
      this);
  const ServerBuffer buffer = serverBufferFor(plan_, kSampleRate, kFrameBytes);
  pa_buffer_attr attributes{};
  attributes.maxlength = buffer.maxLength;
  attributes.tlength = buffer.targetLength;
  attributes.prebuf = buffer.prebuffer;
  attributes.minreq = buffer.minimumRequest;
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  // The latency is the queue's: the server sizes its own buffering to it.
  // Its timing is asked for now and then (updateTiming) and followed on the
  // monotonic clock between answers, so a pass asks it nothing.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_playback(stream_, sink.empty() ? nullptr : sink.c_str(),
                                 &attributes, flags, nullptr, nullptr) < 0) {
    refuse(serverError());
  }
  if (!settle(until)) {
    refuse(broken() ? serverError() : "the server does not answer");
  }
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
    mostFrames_ = granted->maxlength / kFrameBytes;
  }
  latency_ = plan_.wanted().count();
  period_ = plan_.period();
  fillFrames_ = framesOf(LatencyPlan::fillOf(plan_.wanted()));
  aheadFrames_ = framesOf(kServerAhead + period_);
  waitUntilPlaying();
  if (failed_ || broken()) refuse(serverError());
  thread_ = std::thread([this] { run(); });
}

PulseSink::~PulseSink() {
  // The sound up to now is still to be heard: let the thread render it, then
  // let the server play out its queue.
  clock_.sleepUntil(clock_.now() + LatencyPlan::kLag + 2 * period_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
  if (!failed_ && !broken()) {
    if (pa_operation* drain = pa_stream_drain(stream_, nullptr, nullptr)) {
      const TimePoint until =
          clock_.now() + Nanos(latency_.load()) + kDrainRoom;
      while (pa_operation_get_state(drain) == PA_OPERATION_RUNNING &&
             !broken() && clock_.now() < until) {
        pa_mainloop_prepare(
            loop_, static_cast<int>(pollMicroseconds(clock_.now(), until)));
        pa_mainloop_poll(loop_);
        pa_mainloop_dispatch(loop_);
      }
      pa_operation_unref(drain);
    }
  }
  close();
}

void PulseSink::close() {
  if (stream_ != nullptr) {
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_ != nullptr) {
    pa_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

bool PulseSink::broken() const {
  if (context_ == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    return true;
  }
  return stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
}

bool PulseSink::settle(TimePoint until) {
  for (;;) {
    if (broken()) return false;
    const bool ready =
        stream_ != nullptr
            ? pa_stream_get_state(stream_) == PA_STREAM_READY
            : pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (ready) return true;
    if (clock_.now() >= until) return false;
    iterateUntil(std::min(until, clock_.now() + 10ms));
  }
}

// One poll of the client's loop per event, up to `until`: what the server
// sends (its timing updates, its requests, a failure) is handled between.
void PulseSink::iterateUntil(TimePoint until) {
  for (;;) {
    const TimePoint now = clock_.now();
    const std::int64_t micros = pollMicroseconds(now, until);
    if (pa_mainloop_prepare(loop_, static_cast<int>(micros)) < 0) return;
    if (pa_mainloop_poll(loop_) < 0) return;
    pa_mainloop_dispatch(loop_);
    if (micros == 0 || stopping_ || broken() || clock_.now() >= until) return;
  }
}

// The stream is fed silence up to the fill, before anything can be laid,
// until the server has played it steadily for kSteadyStart: just after a
// new stream starts, its timing can lag for a pass or so, and a fill topped
// up by it then would stay a pass too deep (seen).
void PulseSink::waitUntilPlaying() {
  const TimePoint until = clock_.now() + kLongestStart;
  TimePoint steadySince = clock_.now();
  TimePoint nextUpdate = steadySince;
  writeSilence(fillFrames_);
  for (;;) {
    const TimePoint now = clock_.now();
    Nanos heardIn{0};
    std::int64_t queued = 0;
    const bool known = report(heardIn, queued);
    if (!started_ || !known) steadySince = now;
    if (now - steadySince >= kSteadyStart || broken() || now >= until) return;
    if (known && framesOf(heardIn) < fillFrames_) {
      writeSilence(fillFrames_ - framesOf(heardIn));
    }
    if (now >= nextUpdate) {
      updateTiming(now + 5ms);
      nextUpdate = now + kStartUpdates;
    }
    iterateUntil(now + 1ms);
  }
}

bool PulseSink::report(Nanos& heardIn, std::int64_t& queued) {
  if (!timing_) return false;
  const TimePoint now = clock_.now();
  heardIn = heardAt(*timing_, writtenFrames_, kSampleRate, now) - now;
  queued = std::max<std::int64_t>(0, framesOf(heardIn - timing_->sinkDelay));
  return true;
}

void PulseSink::timingAnswered() {
  const pa_timing_info* info = pa_stream_get_timing_info(stream_);
  if (info == nullptr || info->read_index_corrupt) return;
  ServerTiming timing;
  timing.readAt = clock_.now();
  timing.readFrame = info->read_index / kFrameBytes;
  timing.sinkDelay = std::chrono::microseconds(info->sink_usec);
  timing.transport = std::chrono::microseconds(info->transport_usec);
  timing.playing = info->playing != 0;
  // PipeWire answers with its position after its last period's read, up to
  // a period old: the latest heard of the last few answers is followed.
  answers_.add(timing);
  timing_ = answers_.latest();
}

void PulseSink::lay(const LaidSound& sound) {
  if (sound.keyed && sound.audible) keyedHertz_ = sound.hertz;
  {
    std::lock_guard lock(mutex_);
    held_ = false;
    renderer_.add(sound);
    // What is queued from its start on is silence to be replaced now.
    if (!sound.audible) return;
    changedFrom_ = std::min(changedFrom_, sampleAt(sound.start, kSampleRate) -
                                              renderer_.leadSamples());
    wake_ = true;
  }
  woken_.notify_one();
}

Nanos PulseSink::latencyForLay() {
  std::lock_guard lock(mutex_);
  held_ = true;
  return Nanos(latency_.load());
}

void PulseSink::cut(Ticks at) {
  {
    std::lock_guard lock(mutex_);
    // A stop during a keyed request's wait ends it without its lay.
    held_ = false;
    renderer_.cut(at);
    changedFrom_ = std::min(
        changedFrom_, sampleAt(at, kSampleRate) - renderer_.leadSamples());
    wake_ = true;
  }
  woken_.notify_one();
}

PulseSink::Stats PulseSink::stats() const {
  Stats s;
  s.underruns = underruns_;
  s.framesWritten = framesWritten_;
  s.framesAdded = framesAdded_;
  s.framesDropped = framesDropped_;
  s.framesSkipped = framesSkipped_;
  s.latencyChanges = latencyChanges_;
  s.passes = passes_;
  s.replaced = replaced_;
  s.failed = failed_;
  s.heardOff = Nanos(heardOff_.load());
  s.farthestOff = Nanos(farthestOff_.load());
  return s;
}

TimePoint PulseSink::timeOfSample(std::int64_t sample) const {
  return epoch_ + timeOfSamples(sample, kSampleRate);
}

void PulseSink::run() {
  rendering_ = true;
  becomeTimingThread(kSoundPriority);
  next_ = framesOf(clock_.now() - epoch_ - LatencyPlan::kLag);
  first_ = next_;
  // The steady part of the latency, less what the start left queued.
  Nanos heardIn{0};
  std::int64_t queued = 0;
  if (!report(heardIn, queued)) heardIn = Nanos(0);
  writeSilence(fillFrames_ - framesOf(heardIn));
  fixedFrom_ = next_;
  PassSchedule schedule(kServerPass, clock_.now());
  TimePoint nextUpdate = clock_.now() + kTimingUpdates;
  while (!stopping_ && !failed_) {
    // What the server sent since the last pass: its timing answers, the
    // blocks it is done with, a failure.
    dispatchPending();
    if (broken()) {
      fail(pa_context_errno(context_));
      break;
    }
    pump();
    // The pass's writes go out now, not at the next wake-up.
    dispatchPending();
    const TimePoint now = clock_.now();
    schedule.passed(now);
    if (now >= nextUpdate) {
      nextUpdate = now + kTimingUpdates;
      updateTiming(std::min(schedule.due(), now + kServerPass / 4));
    }
    // Until the queue is down to the fill, or a sound laid or cut changes
    // what is queued.
    std::unique_lock lock(mutex_);
    woken_.wait_until(lock, steadyTime(schedule.due()),
                      [this] { return wake_ || stopping_.load(); });
    wake_ = false;
  }
}

// The answer is read as soon as it comes (the report's interpolation takes
// the time it is read as the time it was current), up to `until`.
void PulseSink::updateTiming(TimePoint until) {
  pa_operation* update = pa_stream_update_timing_info(
      stream_,
      [](pa_stream*, int success, void* self) {
        if (success) static_cast<PulseSink*>(self)->timingAnswered();
      },
      this);
  if (update == nullptr) return;
  for (;;) {
    const TimePoint now = clock_.now();
    if (pa_operation_get_state(update) != PA_OPERATION_RUNNING ||
        now >= until || broken()) {
      break;
    }
    if (pa_mainloop_prepare(loop_, static_cast<int>(pollMicroseconds(now, until))) < 0 ||
        pa_mainloop_poll(loop_) < 0) {
      break;
    }
    pa_mainloop_dispatch(loop_);
  }
  pa_operation_unref(update);
}

void PulseSink::dispatchPending() {
  // Bounded, should the server keep sending.
  for (int i = 0; i < 64; ++i) {
    if (pa_mainloop_iterate(loop_, 0, nullptr) <= 0 || broken()) return;
  }
}

void PulseSink::writeSilence(std::int64_t frames) {
  if (frames <= 0) return;
  if (room_ >= 0) room_ = std::max<long>(0, room_ - static_cast<long>(frames));
  silence_.assign(static_cast<std::size_t>(frames), 0);
  write(silence_.data(), frames);
}

void PulseSink::pump() {
  const TimePoint now = clock_.now();
  const std::int64_t limit = framesOf(now - epoch_ - LatencyPlan::kLag);
  ++passes_;
  plan_.pass(now);
  if (starved_) {
    starved_ = false;
    ++underruns_;
    plan_.underrun(now);
    // The server stopped and waits to start again: its old position says
    // nothing of when the next frame is heard.
    updateTiming(now + kServerPass / 4);
    fixedFrom_ = next_;
  }
  replaceChanged(now);
  followPlan();
  correctDrift();
  // Written ahead up to the fill beyond now, plus kServerAhead: silence where
  // nothing is laid yet, replaced when something is.
  std::int64_t frames = limit + aheadFrames_ - next_;
  // What the server cannot hold now is late already: skip it, so that the
  // frame written last is the one due now.
  if (room_ >= 0 && frames > room_) {
    next_ += frames - room_;
    framesSkipped_ += frames - room_;
    frames = room_;
    fixedFrom_ = next_;
  }
  writeTimeline(frames, 0);
  std::lock_guard lock(mutex_);
  // Sounds before what can still be replaced are done with.
  renderer_.forget(limit - fillFrames_);
}

void PulseSink::writeTimeline(std::int64_t frames, std::int64_t back) {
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
  next_ += write(pcmBlock_.data(), frames, back);
}

// A sound laid or cut inside what is queued: the queue is written again from
// its first frame on, over what was there, where the server has not taken it
// yet. The drift correction's frames in that stretch are given back (it puts
// them again where the new sound leaves a silence); the latency's changes and
// a stall's jumps stay, and so nothing before them is written again.
void PulseSink::replaceChanged(TimePoint now) {
  std::int64_t from;
  {
    std::lock_guard lock(mutex_);
    from = changedFrom_;
    changedFrom_ = kNothingChanged;
  }
  from = std::max(from, replaceableFrom(now));
  if (from >= next_) return;
  const std::int64_t back = rewindTo(from);
  ++replaced_;
  writeTimeline(back, 0);
}

std::int64_t PulseSink::replaceableFrom(TimePoint now) const {
  Nanos sinkDelay{0};
  if (timing_) sinkDelay = timing_->sinkDelay;
  // The first timeline frame heard far enough from now.
  const std::int64_t safe =
      framesOf(now + sinkDelay + kReplaceMargin - Nanos(latency_.load()) -
               epoch_) + 1;
  return std::max(safe, fixedFrom_);
}

std::int64_t PulseSink::rewindTo(std::int64_t from) {
  if (from >= next_) return 0;
  std::int64_t back = next_ - from;  // stream frames to write again
  while (!corrections_.empty() && corrections_.back().at >= from) {
    const Correction c = corrections_.back();
    corrections_.pop_back();
    back += c.frames;
    if (c.frames > 0) framesAdded_ -= c.frames;
    if (c.frames < 0) framesDropped_ += c.frames;
  }
  next_ = from;
  pendingBack_ += back;
  return back;
}

void PulseSink::followPlan() {
  const Nanos current(latency_.load());
  const Nanos wanted = plan_.wanted();
  if (wanted == current) return;
  const std::int64_t change = framesOf(wanted) - framesOf(current);
  // Where the change is made: the first frame that can still be written
  // again, so that a sound laid from now on has the new latency.
  const std::int64_t from = replaceableFrom(clock_.now());
  {
    std::lock_guard lock(mutex_);
    // Only while nothing laid is still to be heard and no tone is on its
    // way with the latency it was given (its key line follows that one).
    if (held_ || renderer_.lastSample() > from) return;
    latency_ = wanted.count();
  }
  rewindTo(from);
  ++latencyChanges_;
  fillFrames_ += change;
  if (change > 0) {
    writeSilence(change);
    framesAdded_ += change;
  } else {
    next_ -= change;
    framesDropped_ -= change;
  }
  fixedFrom_ = next_;
}

void PulseSink::correctDrift() {
  Nanos heardIn{0};
  std::int64_t queued = 0;
  room_ = -1;
  if (!report(heardIn, queued)) return;
  room_ = static_cast<long>(std::max<std::int64_t>(0, mostFrames_ - queued));
  // When the next frame written will be heard, against when it should be.
  const Nanos heardLate = clock_.now() + heardIn -
                          (timeOfSample(next_) + Nanos(latency_.load()));
  heardOff_ = heardLate.count();
  if (timeOfSamples(next_ - first_, kSampleRate) > 1s &&
      std::chrono::abs(heardLate) > Nanos(farthestOff_.load())) {
    farthestOff_ = std::chrono::abs(heardLate).count();
  }
  const std::int64_t due =
      framesOf(clock_.now() - epoch_ - LatencyPlan::kLag) - next_;
  const StallJump jump =
      stallJump(heardLate, queued, fillFrames_ - due, kSampleRate);
  // A stall is made good from the first frame that can still be written
  // again, not only beyond what is written ahead.
  if (jump.skip > 0 || jump.add > 0) rewindTo(replaceableFrom(clock_.now()));
  if (jump.skip > 0) {
    next_ += jump.skip;
    framesSkipped_ += jump.skip;
    fixedFrom_ = next_;
    return;
  }
  if (jump.add > 0) {
    writeSilence(jump.add);
    framesAdded_ += jump.add;
    fixedFrom_ = next_;
    return;
  }
  bool silent;
  {
    std::lock_guard lock(mutex_);
    silent = renderer_.silentIn(next_, DriftCorrection::kMostStep);
  }
  if (voices_) silent = silent && voices_->silentIn(next_, DriftCorrection::kMostStep);
  const std::int64_t change = drift_.pass(heardLate, next_ - first_, silent);
  heardDrift_ = drift_.heardOff().count();
  if (change == 0) return;
  corrections_.push_back({next_, change});
  if (change < 0) {
    next_ -= change;
    framesDropped_ -= change;
  } else {
    writeSilence(change);
    framesAdded_ += change;
  }
  // Those before what can still be replaced are kept for good.
  const std::int64_t kept =
      framesOf(clock_.now() - epoch_ - LatencyPlan::kLag) - fillFrames_;
  while (!corrections_.empty() && corrections_.front().at < kept) {
    corrections_.pop_front();
  }
}

std::int64_t PulseSink::write(const std::int16_t* samples, std::int64_t frames,
                              std::int64_t back) {
  if (frames <= 0 || failed_ || broken()) return 0;
  back += pendingBack_;
  pendingBack_ = 0;
  if (pa_stream_write(stream_, samples,
                      static_cast<std::size_t>(frames) * kFrameBytes, nullptr,
                      -back * kFrameBytes, PA_SEEK_RELATIVE) < 0) {
    fail(pa_context_errno(context_));
    return 0;
  }
  framesWritten_ += frames;
  writtenFrames_ += frames - back;
  return frames;
}

void PulseSink::fail(int error) {
  if (failed_) return;
  failed_ = true;
  // Only the render thread reports; before it runs the constructor throws.
  if (!rendering_) return;
  notices_.notice("sound device " + name_ + " failed (" + pa_strerror(error) +
                  "); going on without sound");
}

}  // namespace core
