#include "core/sound/timeline_feed.h"

#include <algorithm>
#include <chrono>

#include "core/sound/pcm16.h"
#include "core/sound/samples.h"
#include "core/sound/server_stream_plan.h"
#include "core/sound/stall_jump.h"

namespace cwsuite {

using namespace std::chrono_literals;

TimelineFeed::TimelineFeed(Clock& clock, TimePoint epoch, PcmStream& stream,
                           const LatencyPlan& plan, const SoundStyle& style)
    : clock_(clock),
      epoch_(epoch),
      stream_(&stream),
      paced_(stream.paced()),
      rewrites_(stream.rewrites()),
      renderer_(style, kSampleRate),
      channels_(stream.channels() == 2 ? 2 : 1),
      plan_(plan) {
  latency_ = plan_.wanted().count();
  period_ = plan_.period();
  fillFrames_ = framesOf(LatencyPlan::fillOf(plan_.wanted()));
  if (rewrites_) aheadFrames_ = framesOf(kServerAhead + period_);
  counters_.paced = paced_;
}

std::int64_t TimelineFeed::framesOf(Nanos d) const {
  return samplesIn(d, kSampleRate);
}

TimePoint TimelineFeed::timeOfSample(std::int64_t sample) const {
  return epoch_ + timeOfSamples(sample, kSampleRate);
}

bool TimelineFeed::lay(const LaidSound& sound) {
  held_ = false;
  renderer_.add(sound);
  // What is queued from its start on is silence to be written again now.
  if (!sound.audible) return false;
  changedFrom_ = std::min(changedFrom_, sampleAt(sound.start, kSampleRate) -
                                            renderer_.leadSamples());
  return rewrites_;
}

bool TimelineFeed::cut(Ticks at) {
  // A stop during a keyed request's wait ends it without its lay.
  held_ = false;
  renderer_.cut(at);
  changedFrom_ = std::min(changedFrom_,
                          sampleAt(at, kSampleRate) - renderer_.leadSamples());
  return rewrites_;
}

Nanos TimelineFeed::latencyForLay() {
  held_ = true;
  return Nanos(latency_.load());
}

Nanos TimelineFeed::soonerBy() const {
  if (!rewrites_ || sinkDelay_ < 0) return Nanos(0);
  const Nanos latency(latency_.load());
  const std::int64_t lead = renderer_.leadSamples();
  // The first frame a pass woken now writes again, as replaceableFrom()
  // finds it then; the sound's lead starts there at the earliest.
  const TimePoint pass = clock_.now() + kWakeRoom;
  const std::int64_t earliest =
      std::max(framesOf(pass + Nanos(sinkDelay_) + kReplaceMargin - latency - epoch_) + 1,
               fixedFrom_) +
      lead;
  return std::clamp(clock_.now() - timeOfSample(earliest), Nanos(0), latency);
}

void TimelineFeed::startFill() {
  const TimePoint now = clock_.now();
  startUntil_ = now + kLongestStart;
  steadySince_ = now;
  writeSilence(fillFrames_);
}

// Silence up to the fill, until the device has played steadily for
// kSteadyStart: through PulseAudio's ALSA plugin a new stream plays a
// little, then for a while reports neither room nor queued frames, and
// sound laid then would be lost; a server's own timing can lag for a pass
// or so just after the start, and a fill topped up by it then would stay a
// pass too deep (seen).
bool TimelineFeed::startPass() {
  const TimePoint now = clock_.now();
  if (now >= startUntil_ || stream_->failed()) return true;
  const PcmReport report = stream_->report();
  const std::int64_t heard = framesOf(report.heardIn);
  if (!report.known || !report.playing ||
      (report.room <= 0 && heard < fillFrames_ / 2)) {
    steadySince_ = now;
  }
  if (now - steadySince_ >= kSteadyStart) return true;
  if (report.known && heard < fillFrames_) writeSilence(fillFrames_ - heard);
  return false;
}

void TimelineFeed::begin() {
  next_ = framesOf(clock_.now() - epoch_ - LatencyPlan::kLag);
  first_ = next_;
  // The steady part of the latency, less what the start left queued.
  PcmReport report;
  if (paced_) report = stream_->report();
  writeSilence(fillFrames_ -
               (report.known ? framesOf(report.heardIn) : std::int64_t{0}));
  fixedFrom_ = next_;
}

void TimelineFeed::restart(PcmStream& stream) {
  stream_ = &stream;
  paced_ = stream.paced();
  channels_ = stream.channels() == 2 ? 2 : 1;
  room_ = -1;
  corrections_.clear();
  pendingBack_ = 0;
  changedFrom_ = kNothingChanged;
  drift_ = DriftCorrection(kSampleRate);
  heardDrift_ = 0;
  sinkDelay_ = -1;
  counters_.paced = paced_;
}

void TimelineFeed::forgetPast() {
  renderer_.forget(framesOf(clock_.now() - epoch_ - LatencyPlan::kLag));
}

void TimelineFeed::pass() {
  const TimePoint now = clock_.now();
  // Never ahead of real time (ALSA's null PCM takes frames as fast as
  // given), but for what a rewriting stream takes ahead.
  const std::int64_t limit = framesOf(now - epoch_ - LatencyPlan::kLag);
  if (!rewrites_ && limit <= next_) return;
  ++counters_.passes;
  plan_.pass(now);
  if (stream_->takeRanDry()) {
    ++counters_.underruns;
    plan_.underrun(now);
    // The server waits to start again with what it holds: nothing before
    // it is written again.
    fixedFrom_ = next_;
  }
  replaceChanged(now);
  followPlan();
  correctDrift();
  std::int64_t frames = limit + aheadFrames_ - next_;
  // What the device cannot take now is late already: skip it, so that the
  // frame written last is the one due now.
  if (paced_ && room_ >= 0 && frames > room_) {
    next_ += frames - room_;
    counters_.framesSkipped += frames - room_;
    frames = room_;
    fixedFrom_ = next_;
  }
  writeTimeline(frames);
  // Sounds before what can still be written again are done with.
  renderer_.forget(rewrites_ ? limit - fillFrames_ : next_);
}

void TimelineFeed::writeTimeline(std::int64_t frames) {
  if (frames <= 0) return;
  block_.resize(static_cast<std::size_t>(frames * channels_));
  if (channels_ == 2) {
    renderer_.renderStereo(next_, block_);
  } else {
    renderer_.render(next_, block_);
  }
  pcmBlock_.resize(block_.size());
  toPcm16(block_, pcmBlock_);
  next_ += write(pcmBlock_.data(), frames);
}

std::int64_t TimelineFeed::writeSilence(std::int64_t frames) {
  if (frames <= 0) return 0;
  if (room_ >= 0) room_ = std::max<long>(0, room_ - static_cast<long>(frames));
  silence_.assign(static_cast<std::size_t>(frames * channels_), 0);
  return write(silence_.data(), frames);
}

std::int64_t TimelineFeed::write(const std::int16_t* samples,
                                 std::int64_t frames) {
  std::int64_t written = 0;
  std::int64_t back = pendingBack_;
  pendingBack_ = 0;
  while (frames > 0 && !stream_->failed()) {
    const PcmWrite w = stream_->write(samples, frames, back);
    back = 0;
    samples += w.taken * channels_;
    frames -= w.taken;
    written += w.taken;
    counters_.framesWritten += w.taken;
    if (!w.ranDry) break;
    ++counters_.underruns;
    plan_.underrun(clock_.now());
    // Started again empty: the steady part refilled, so the heard time
    // stays where it was; then the rest.
    silence_.assign(
        static_cast<std::size_t>(std::max<std::int64_t>(fillFrames_, 0) * channels_), 0);
    stream_->write(silence_.data(), fillFrames_, 0);
  }
  return written;
}

// A sound laid or cut inside what is queued: the queue is written again from
// its first frame on, over what was there, where the device has not taken it
// yet. The drift correction's frames in that stretch are given back (it puts
// them again where the new sound leaves a silence); the latency's changes and
// a stall's jumps stay, and so nothing before them is written again.
void TimelineFeed::replaceChanged(TimePoint now) {
  std::int64_t from = changedFrom_;
  changedFrom_ = kNothingChanged;
  from = std::max(from, replaceableFrom(now));
  if (from >= next_) return;
  // As many stream frames written again as were gone back over.
  const std::int64_t back = rewindTo(from);
  ++counters_.replaced;
  writeTimeline(back);
}

std::int64_t TimelineFeed::replaceableFrom(TimePoint now) {
  if (!rewrites_) return next_;
  const PcmReport report = stream_->report();
  const Nanos sinkDelay = report.sinkDelay;
  if (report.known) sinkDelay_ = sinkDelay.count();
  // The first timeline frame heard far enough from now.
  const std::int64_t safe =
      framesOf(now + sinkDelay + kReplaceMargin - Nanos(latency_.load()) -
               epoch_) + 1;
  return std::max(safe, fixedFrom_);
}

std::int64_t TimelineFeed::rewindTo(std::int64_t from) {
  if (from >= next_) return 0;
  std::int64_t back = next_ - from;  // stream frames to write again
  while (!corrections_.empty() && corrections_.back().at >= from) {
    const Correction c = corrections_.back();
    corrections_.pop_back();
    back += c.frames;
    if (c.frames > 0) counters_.framesAdded -= c.frames;
    if (c.frames < 0) counters_.framesDropped += c.frames;
  }
  next_ = from;
  pendingBack_ += back;
  return back;
}

void TimelineFeed::followPlan() {
  const Nanos current(latency_.load());
  const Nanos wanted = plan_.wanted();
  if (wanted == current) return;
  const std::int64_t change = framesOf(wanted) - framesOf(current);
  // Where the change is made: the first frame that can still be written
  // again, so that a sound laid from now on has the new latency.
  const std::int64_t from = replaceableFrom(clock_.now());
  // Only while nothing laid is still to be heard and no tone is on its way
  // with the latency it was given (its key line follows that one).
  if (held_ || renderer_.lastSample() > from) return;
  latency_ = wanted.count();
  rewindTo(from);
  ++counters_.latencyChanges;
  fillFrames_ += change;
  if (change > 0) {
    // Longer: silence queued before the next frame.
    counters_.framesAdded += writeSilence(change);
  } else {
    next_ -= change;
    counters_.framesDropped -= change;
  }
  fixedFrom_ = next_;
}

void TimelineFeed::correctDrift() {
  if (!paced_) return;
  room_ = -1;
  const PcmReport report = stream_->report();
  if (!report.known) return;
  room_ = static_cast<long>(report.room);
  if (rewrites_) sinkDelay_ = report.sinkDelay.count();
  // When the next frame written will be heard, against when it should be.
  const Nanos heardLate = clock_.now() + report.heardIn -
                          (timeOfSample(next_) + Nanos(latency_.load()));
  counters_.heardOff = heardLate;
  if (timeOfSamples(next_ - first_, kSampleRate) > 1s &&
      std::chrono::abs(heardLate) > counters_.farthestOff) {
    counters_.farthestOff = std::chrono::abs(heardLate);
  }
  // A stall: made good at once, sound or not, by no more than the frames
  // the device holds beyond what it should hold now (the fill, less what
  // real time has drained of it since the last write).
  const std::int64_t due =
      framesOf(clock_.now() - epoch_ - LatencyPlan::kLag) - next_;
  const StallJump jump =
      stallJump(heardLate, report.queued, fillFrames_ - due, kSampleRate);
  // Made good from the first frame that can still be written again, not
  // only beyond what is written ahead.
  if (jump.skip > 0 || jump.add > 0) rewindTo(replaceableFrom(clock_.now()));
  if (jump.skip > 0) {
    next_ += jump.skip;
    counters_.framesSkipped += jump.skip;
    fixedFrom_ = next_;
    return;
  }
  if (jump.add > 0) {
    counters_.framesAdded += writeSilence(jump.add);
    fixedFrom_ = next_;
    return;
  }
  // Only inside a silence, where frames added or dropped cannot be heard.
  const bool silent = renderer_.silentIn(next_, DriftCorrection::kMostStep);
  const std::int64_t change = drift_.pass(heardLate, next_ - first_, silent);
  heardDrift_ = drift_.heardOff().count();
  if (change == 0) return;
  if (rewrites_) corrections_.push_back({next_, change});
  if (change < 0) {
    next_ -= change;
    counters_.framesDropped -= change;
  } else {
    counters_.framesAdded += writeSilence(change);
  }
  // Those before what can still be written again are kept for good.
  const std::int64_t kept =
      framesOf(clock_.now() - epoch_ - LatencyPlan::kLag) - fillFrames_;
  while (!corrections_.empty() && corrections_.front().at < kept) {
    corrections_.pop_front();
  }
}

}  // namespace cwsuite
