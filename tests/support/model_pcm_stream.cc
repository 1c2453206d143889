#include "tests/support/model_pcm_stream.h"

#include <algorithm>
#include <chrono>

#include "core/sound/samples.h"

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 48000;
// How often a server is asked for its timing, as the real client does.
constexpr Nanos kAnswerEvery{200'000'000};

}  // namespace

ModelPcmStream::ModelPcmStream(ManualClock& clock, const Setup& setup)
    : clock_(clock), setup_(setup), answers_(kRate) {}

TimePoint ModelPcmStream::frameTime(std::int64_t played) const {
  return playStart_ + timeOfSamples(played, kRate);
}

void ModelPcmStream::catchUp() {
  const TimePoint now = clock_.now();
  while (playing_) {
    const TimePoint at = frameTime(playedSinceStart_);
    if (at > now) break;
    if (!stalled_ && setup_.stallFor > Nanos(0) &&
        at >= firstStart_ + setup_.stallAt) {
      // Takes nothing for the stall, then goes on from where it was.
      stalled_ = true;
      playStart_ += setup_.stallFor;
      continue;
    }
    if (queue_.empty()) {
      playing_ = false;
      ++dryRuns_;
      if (setup_.kind == Kind::kCard) {
        dry_ = true;
      } else {
        ranDry_ = true;
      }
      break;
    }
    // A tone's sine passes through 0 now and then: a run of sound starts
    // after a millisecond of silence.
    const std::array<std::int16_t, 2> frame = queue_.front();
    if (setup_.keepPlayed) {
      playedSamples_.insert(playedSamples_.end(), frame.begin(),
                            frame.begin() + setup_.channels);
    }
    if (frame[0] == 0 && (setup_.channels == 1 || frame[1] == 0)) {
      ++silentFrames_;
    } else {
      if (silentFrames_ >= kRate / 1000) onsets_.push_back(at + setup_.outputDelay);
      silentFrames_ = 0;
    }
    queue_.pop_front();
    ++playedSinceStart_;
    ++played_;
  }
}

// The server's answer at `now`: its read position and when that is heard.
// An early server read a whole period at the period's start and answers
// with the position after that read.
ServerTiming ModelPcmStream::answer(TimePoint now) const {
  ServerTiming t;
  t.readAt = now;
  t.readFrame = played_;
  t.sinkDelay = setup_.outputDelay;
  t.playing = playing_;
  if (setup_.kind == Kind::kEarlyServer && playing_ &&
      setup_.period > Nanos(0)) {
    const Nanos intoPeriod = (now - playStart_) % setup_.period;
    t.readFrame += samplesIn(setup_.period - intoPeriod, kRate);
  }
  return t;
}

PcmReport ModelPcmStream::report() {
  catchUp();
  const TimePoint now = clock_.now();
  PcmReport r;
  const auto queued = static_cast<std::int64_t>(queue_.size());
  if (setup_.kind == Kind::kCard) {
    r.known = true;
    r.playing = playing_;
    r.heardIn = timeOfSamples(queued, kRate) + setup_.outputDelay;
    if (playing_) r.heardIn += frameTime(playedSinceStart_) - now;
    r.queued = queued;
    r.room = setup_.bufferFrames - queued;
    return r;
  }
  const std::optional<ServerTiming> latest = answers_.latest();
  if (!latest) return r;
  const ServerTiming timing = *latest;
  r.known = true;
  r.playing = everStarted_;
  r.heardIn = heardAt(timing, written_, kRate, now) - now;
  r.sinkDelay = timing.sinkDelay;
  r.queued = std::max<std::int64_t>(0, samplesIn(r.heardIn - r.sinkDelay, kRate));
  r.room = std::max<std::int64_t>(0, setup_.bufferFrames - r.queued);
  return r;
}

PcmWrite ModelPcmStream::write(const std::int16_t* samples, std::int64_t frames,
                               std::int64_t back) {
  catchUp();
  PcmWrite w;
  if (dry_) {
    // Started again empty, as ALSA's recovery leaves it.
    dry_ = false;
    queue_.clear();
    w.ranDry = true;
    return w;
  }
  const auto queued = static_cast<std::int64_t>(queue_.size());
  if (back > queued) {
    ++lateRewrites_;
    back = queued;
  }
  // Over what is queued from `back` frames before the write position, then
  // beyond it.
  std::int64_t i = 0;
  const int channels = setup_.channels;
  const auto frameAt = [&](std::int64_t n) {
    std::array<std::int16_t, 2> frame{};
    for (int c = 0; c < channels; ++c) frame[c] = samples[n * channels + c];
    return frame;
  };
  for (; i < frames && back > 0; ++i, --back) {
    queue_[static_cast<std::size_t>(queued - back)] = frameAt(i);
  }
  const std::int64_t room =
      setup_.bufferFrames - static_cast<std::int64_t>(queue_.size());
  const std::int64_t more = std::min(frames - i, std::max<std::int64_t>(room, 0));
  for (std::int64_t n = i; n < i + more; ++n) queue_.push_back(frameAt(n));
  written_ += more;
  w.taken = i + more;
  if (!playing_ && static_cast<std::int64_t>(queue_.size()) >= setup_.startFrames) {
    playing_ = true;
    playStart_ = clock_.now();
    playedSinceStart_ = 0;
    if (!everStarted_) firstStart_ = playStart_;
    everStarted_ = true;
  }
  return w;
}

bool ModelPcmStream::takeRanDry() {
  const bool ranDry = ranDry_;
  ranDry_ = false;
  return ranDry;
}

void ModelPcmStream::prepare() {
  catchUp();
  if (ranDry_ && setup_.kind != Kind::kCard) answers_.add(answer(clock_.now()));
}

void ModelPcmStream::finish(TimePoint) {
  if (setup_.kind == Kind::kCard) return;
  catchUp();
  const TimePoint now = clock_.now();
  if (nextAnswer_ == TimePoint{}) nextAnswer_ = now + kAnswerEvery;
  if (now < nextAnswer_) return;
  nextAnswer_ = now + kAnswerEvery;
  answers_.add(answer(now));
}

void ModelPcmStream::waitStarting(TimePoint until) {
  if (setup_.kind != Kind::kCard && clock_.now() >= nextStartAnswer_) {
    catchUp();
    answers_.add(answer(clock_.now()));
    nextStartAnswer_ = clock_.now() + 20'000'000ns;
  }
  clock_.sleepUntil(until);
}

}  // namespace cwsuite
