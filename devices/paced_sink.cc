#include "devices/paced_sink.h"

#include <chrono>
#include <initializer_list>
#include <string>

#include "core/sound/server_stream_plan.h"
#include "core/system/errors.h"
#include "devices/alsa_pcm_stream.h"
#include "devices/pulse_pcm_stream.h"
#include "devices/realtime_priority.h"

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

// What playing out the queue at the end may take beyond the latency.
constexpr Nanos kDrainRoom = 500ms;
// How often a lost stream is opened again.
constexpr Nanos kReconnectEvery = 1s;
// A notice fits a row of 80 columns after the program's name ("linesend: ").
constexpr std::size_t kNoticeWidth = 70;

// The first of `texts` that fits, or the last.
std::string fitted(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    if (text.size() <= kNoticeWidth) return text;
  }
  return *(texts.end() - 1);
}

// The monotonic clock's time as the standard library's steady clock, which
// is the same clock on Linux, for a wait that a lay() can end early.
std::chrono::steady_clock::time_point steadyTime(TimePoint t) {
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          t.time_since_epoch()));
}

}  // namespace

PacedSink::PacedSink(std::unique_ptr<PcmStream> stream, const LatencyPlan& plan,
                     Clock& clock, TimePoint epoch, NoticeSink& notices,
                     const SoundStyle& style, Reopen reopen)
    : clock_(clock),
      notices_(notices),
      reopen_(std::move(reopen)),
      rewrites_(stream->rewrites()),
      stream_(std::move(stream)),
      feed_(clock, epoch, *stream_, plan, style) {
  if (!stream_->paced()) ready_ = true;
  thread_ = std::thread([this] { run(); });
}

PacedSink::~PacedSink() {
  // The sound up to now is still to be heard: let the thread render it, then
  // let the device play out what it holds.
  clock_.sleepUntil(clock_.now() + LatencyPlan::kLag + 2 * feed_.period());
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
  stream_->drain(clock_.now() + feed_.latency() + kDrainRoom);
}

void PacedSink::lay(const LaidSound& sound) {
  {
    std::lock_guard lock(mutex_);
    if (!feed_.lay(sound)) return;
    wake_ = true;
  }
  woken_.notify_one();
}

void PacedSink::cut(Ticks at) {
  {
    std::lock_guard lock(mutex_);
    if (!feed_.cut(at)) return;
    wake_ = true;
  }
  woken_.notify_one();
}

Nanos PacedSink::latencyForLay() {
  std::lock_guard lock(mutex_);
  return feed_.latencyForLay();
}

Nanos PacedSink::soonerBy() const {
  if (!ready_) return Nanos(0);
  std::lock_guard lock(mutex_);
  return feed_.soonerBy();
}

PacedSink::Stats PacedSink::stats() const {
  std::lock_guard lock(mutex_);
  Stats s = feed_.counters();
  s.failed = failed_;
  s.reconnects = reconnects_;
  return s;
}

void PacedSink::run() {
  becomeTimingThread(kSoundPriority);
  for (;;) {
    if (stream_->paced() && !startUp()) return;
    ready_ = true;
    feed();
    if (stopping_ || !reconnect()) return;
  }
}

bool PacedSink::startUp() {
  {
    std::lock_guard lock(mutex_);
    feed_.startFill();
  }
  for (;;) {
    if (stopping_) return false;
    {
      std::lock_guard lock(mutex_);
      if (feed_.startPass()) return true;
    }
    stream_->waitStarting(clock_.now() + 1ms);
  }
}

void PacedSink::feed() {
  {
    std::lock_guard lock(mutex_);
    feed_.begin();
  }
  const bool rewrites = rewrites_;
  PassSchedule schedule(kServerPass, clock_.now());
  TimePoint wake = clock_.now();
  while (!stopping_) {
    stream_->prepare();
    if (stream_->failed()) break;
    {
      std::lock_guard lock(mutex_);
      feed_.pass();
    }
    if (stream_->failed()) break;
    if (rewrites) {
      schedule.passed(clock_.now());
      stream_->finish(schedule.due());
      // Until the queue is down to the fill, or a sound laid or cut changes
      // what is queued.
      std::unique_lock lock(mutex_);
      woken_.wait_until(lock, steadyTime(schedule.due()),
                        [this] { return wake_ || stopping_.load(); });
      wake_ = false;
    } else {
      wake += feed_.period();
      const TimePoint now = clock_.now();
      // Never catch up passes in a burst after a stall: one pass does it all.
      if (wake < now) wake = now;
      clock_.sleepUntil(wake);
    }
  }
}

bool PacedSink::reconnect() {
  const std::string name = stream_->name();
  const std::string why = stream_->failure();
  if (!reopen_) {
    notices_.notice(fitted({"sound device " + name + " failed (" + why +
                                "); going on without sound",
                            "sound device " + name +
                                " failed; going on without sound",
                            "sound device failed; going on without sound"}));
    std::lock_guard lock(mutex_);
    failed_ = true;
    return false;
  }
  notices_.notice(fitted({"sound device " + name + " lost (" + why +
                              "); reconnecting",
                          "sound device " + name + " lost; reconnecting",
                          "sound device lost; reconnecting"}));
  for (;;) {
    if (!pause(clock_.now() + kReconnectEvery)) return false;
    {
      std::lock_guard lock(mutex_);
      feed_.forgetPast();
    }
    std::unique_ptr<PcmStream> again;
    try {
      again = reopen_();
    } catch (const DeviceError&) {
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      feed_.restart(*again);
      ++reconnects_;
    }
    stream_ = std::move(again);
    notices_.notice(fitted({"sound device " + name + " reconnected",
                            "sound device reconnected"}));
    return true;
  }
}

bool PacedSink::pause(TimePoint until) {
  std::unique_lock lock(mutex_);
  woken_.wait_until(lock, steadyTime(until),
                    [this] { return stopping_.load(); });
  return !stopping_;
}

std::unique_ptr<PacedSink> openAlsaSink(const std::string& name, Clock& clock,
                                        TimePoint epoch, NoticeSink& notices,
                                        const SoundStyle& style,
                                        Nanos fixedLatency) {
  auto stream = std::make_unique<AlsaPcmStream>(
      name, clock, fixedLatency, TimelineFeed::channelsOf(style));
  // The plan is the device's (a sound server's plugin needs a deeper one).
  const LatencyPlan plan = stream->plan();
  return std::make_unique<PacedSink>(std::move(stream), plan, clock, epoch,
                                     notices, style);
}

std::unique_ptr<PacedSink> openPulseSink(const std::string& sink, Clock& clock,
                                         TimePoint epoch, NoticeSink& notices,
                                         const SoundStyle& style,
                                         Nanos fixedLatency) {
  const int channels = TimelineFeed::channelsOf(style);
  const auto open = [sink, &clock, fixedLatency, channels] {
    return std::unique_ptr<PcmStream>(
        std::make_unique<PulsePcmStream>(sink, clock, fixedLatency, channels));
  };
  return std::make_unique<PacedSink>(open(),
                                     PulsePcmStream::planFor(fixedLatency),
                                     clock, epoch, notices, style, open);
}

}  // namespace cwsuite
