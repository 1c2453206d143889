#include "devices/pulse_pcm_stream.h"

#include <pulse/context.h>
#include <pulse/channelmap.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>

#include "core/sound/samples.h"
#include "core/sound/tone_renderer.h"
#include "core/system/errors.h"

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

constexpr int kSampleBytes = 2;  // 16-bit
// The longest the server may take to answer and to accept the stream.
constexpr Nanos kLongestConnect = 3000ms;
// How often the server's timing is asked for while starting, and then: each
// answer is a wake-up; between them the heard time follows the monotonic
// clock, and the drift correction sees any drift within a few answers.
constexpr Nanos kStartUpdates = 20ms;
constexpr Nanos kTimingUpdates = 200ms;

std::int64_t framesOf(Nanos d) { return samplesIn(d, kSampleRate); }

}  // namespace

PulsePcmStream::PulsePcmStream(const std::string& sink, Clock& clock,
                               Nanos fixedLatency, int channels)
    : name_(sink.empty() ? "pulse" : "pulse:" + sink),
      clock_(clock),
      plan_(planFor(fixedLatency)),
      channels_(channels == 2 ? 2 : 1),
      frameBytes_(kSampleBytes * channels_),
      answers_(kSampleRate) {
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
  const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate,
                              static_cast<std::uint8_t>(channels_)};
  // Stereo is left, right; mono goes to both ears as the server puts it.
  pa_channel_map map{};
  pa_channel_map_init_stereo(&map);
  stream_ = pa_stream_new(context_, "Morse", &format,
                          channels_ == 2 ? &map : nullptr);
  if (stream_ == nullptr) refuse(serverError());
  pa_stream_set_underflow_callback(
      stream_, [](pa_stream*, void* self) {
        static_cast<PulsePcmStream*>(self)->starved_ = true;
      },
      this);
  pa_stream_set_started_callback(
      stream_, [](pa_stream*, void* self) {
        static_cast<PulsePcmStream*>(self)->started_ = true;
      },
      this);
  const ServerBuffer buffer = serverBufferFor(plan_, kSampleRate, frameBytes_);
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
    mostFrames_ = granted->maxlength / frameBytes_;
  }
}

PulsePcmStream::~PulsePcmStream() { close(); }

void PulsePcmStream::close() {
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

bool PulsePcmStream::broken() const {
  if (context_ == nullptr ||
      !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    return true;
  }
  return stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
}

void PulsePcmStream::fail(int error) {
  if (failed_) return;
  failed_ = true;
  failure_ = pa_strerror(error);
}

bool PulsePcmStream::settle(TimePoint until) {
  for (;;) {
    if (broken()) return false;
    const bool ready =
        stream_ != nullptr
            ? pa_stream_get_state(stream_) == PA_STREAM_READY
            : pa_context_get_state(context_) == PA_CONTEXT_READY;
    if (ready) return true;
    const TimePoint now = clock_.now();
    if (now >= until) return false;
    // One event at a time: the state is looked at as soon as it changes.
    const TimePoint slice = std::min(until, now + 10ms);
    if (pa_mainloop_prepare(loop_,
                            static_cast<int>(pollMicroseconds(now, slice))) < 0 ||
        pa_mainloop_poll(loop_) < 0) {
      return false;
    }
    pa_mainloop_dispatch(loop_);
  }
}

// One poll of the client's loop per event, up to `until`: what the server
// sends (its timing updates, its requests, a failure) is handled between.
void PulsePcmStream::iterateUntil(TimePoint until) {
  for (;;) {
    const TimePoint now = clock_.now();
    const std::int64_t micros = pollMicroseconds(now, until);
    if (pa_mainloop_prepare(loop_, static_cast<int>(micros)) < 0) return;
    if (pa_mainloop_poll(loop_) < 0) return;
    pa_mainloop_dispatch(loop_);
    if (micros == 0 || broken() || clock_.now() >= until) return;
  }
}

void PulsePcmStream::dispatchPending() {
  // Bounded, should the server keep sending.
  for (int i = 0; i < 64; ++i) {
    if (pa_mainloop_iterate(loop_, 0, nullptr) <= 0 || broken()) return;
  }
}

// The answer is read as soon as it comes (the report's interpolation takes
// the time it is read as the time it was current), up to `until`.
void PulsePcmStream::updateTiming(TimePoint until) {
  pa_operation* update = pa_stream_update_timing_info(
      stream_,
      [](pa_stream*, int success, void* self) {
        if (success) static_cast<PulsePcmStream*>(self)->timingAnswered();
      },
      this);
  if (update == nullptr) return;
  for (;;) {
    const TimePoint now = clock_.now();
    if (pa_operation_get_state(update) != PA_OPERATION_RUNNING ||
        now >= until || broken()) {
      break;
    }
    if (pa_mainloop_prepare(loop_,
                            static_cast<int>(pollMicroseconds(now, until))) <
            0 ||
        pa_mainloop_poll(loop_) < 0) {
      break;
    }
    pa_mainloop_dispatch(loop_);
  }
  pa_operation_unref(update);
}

void PulsePcmStream::timingAnswered() {
  const pa_timing_info* info = pa_stream_get_timing_info(stream_);
  if (info == nullptr || info->read_index_corrupt) return;
  ServerTiming timing;
  timing.readAt = clock_.now();
  timing.readFrame = info->read_index / frameBytes_;
  timing.sinkDelay = std::chrono::microseconds(info->sink_usec);
  timing.transport = std::chrono::microseconds(info->transport_usec);
  timing.playing = info->playing != 0;
  // PipeWire answers with its position after its last period's read, up to
  // a period old: the latest heard of the last few answers is followed.
  answers_.add(timing);
  timing_ = answers_.latest();
}

PcmReport PulsePcmStream::report() {
  PcmReport r;
  if (!timing_) return r;
  const TimePoint now = clock_.now();
  r.known = true;
  r.playing = started_;
  r.heardIn = heardAt(*timing_, writtenFrames_, kSampleRate, now) - now;
  r.sinkDelay = timing_->sinkDelay;
  r.queued = std::max<std::int64_t>(0, framesOf(r.heardIn - r.sinkDelay));
  r.room = std::max<std::int64_t>(0, mostFrames_ - r.queued);
  return r;
}

PcmWrite PulsePcmStream::write(const std::int16_t* samples, std::int64_t frames,
                               std::int64_t back) {
  PcmWrite w;
  if (frames <= 0 || failed_) return w;
  if (broken()) {
    fail(pa_context_errno(context_));
    return w;
  }
  if (pa_stream_write(stream_, samples,
                      static_cast<std::size_t>(frames) * frameBytes_, nullptr,
                      -back * frameBytes_, PA_SEEK_RELATIVE) < 0) {
    fail(pa_context_errno(context_));
    return w;
  }
  writtenFrames_ += frames - back;
  w.taken = frames;
  return w;
}

bool PulsePcmStream::takeRanDry() {
  const bool ranDry = ranDry_;
  ranDry_ = false;
  return ranDry;
}

void PulsePcmStream::prepare() {
  if (failed_) return;
  // What the server sent since the last pass: its timing answers, the
  // blocks it is done with, a failure.
  dispatchPending();
  if (broken()) {
    fail(pa_context_errno(context_));
    return;
  }
  if (starved_) {
    starved_ = false;
    ranDry_ = true;
    // The server stopped and waits to start again: its old position says
    // nothing of when the next frame is heard.
    updateTiming(clock_.now() + kServerPass / 4);
  }
}

void PulsePcmStream::finish(TimePoint until) {
  if (failed_) return;
  // The pass's writes go out now, not at the next wake-up.
  dispatchPending();
  const TimePoint now = clock_.now();
  if (nextUpdate_ == TimePoint{}) nextUpdate_ = now + kTimingUpdates;
  if (now >= nextUpdate_) {
    nextUpdate_ = now + kTimingUpdates;
    updateTiming(std::min(until, now + kServerPass / 4));
  }
}

void PulsePcmStream::waitStarting(TimePoint until) {
  if (failed_) return;
  const TimePoint now = clock_.now();
  if (now >= nextStartUpdate_) {
    updateTiming(now + 5ms);
    nextStartUpdate_ = now + kStartUpdates;
  }
  iterateUntil(until);
  if (broken()) fail(pa_context_errno(context_));
}

void PulsePcmStream::drain(TimePoint until) {
  if (failed_ || broken()) return;
  pa_operation* drain = pa_stream_drain(stream_, nullptr, nullptr);
  if (drain == nullptr) return;
  while (pa_operation_get_state(drain) == PA_OPERATION_RUNNING && !broken() &&
         clock_.now() < until) {
    pa_mainloop_prepare(
        loop_, static_cast<int>(pollMicroseconds(clock_.now(), until)));
    pa_mainloop_poll(loop_);
    pa_mainloop_dispatch(loop_);
  }
  pa_operation_unref(drain);
}

}  // namespace cwsuite
