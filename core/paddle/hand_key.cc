#include "core/paddle/hand_key.h"
#include "platform/key_edge_scheduler.h"

#include <algorithm>
#include <string>

namespace cwsuite {
namespace {

// The side tone of one key-down: longer than any mark, always stopped first.
constexpr Ticks kSideToneTicks{250};

}  // namespace

HandKey::HandKey(ContactInput& input, Clock& clock, const MorseAlphabet& alphabet,
                 HandKeySettings settings, KeyingLine* line, KeyLineValues values, ToneSound* tone)
    : input_(input),
      clock_(clock),
      settings_(settings),
      line_(line),
      values_(values),
      tone_(tone),
      filter_(settings.filter),
      keyer_(settings.mode, settings.times, settings.swap),
      decoder_(alphabet, settings.times.dot) {}

HandKey::~HandKey() {
  stop();
  if (heardLine()) heardLine()->releaseNow();
}

KeyEdgeScheduler* HandKey::heardLine() const {
  // Without a side tone there is nothing to follow: the line is keyed at once.
  const bool sounds = tone_ != nullptr && settings_.toneHertz > 0;
  return settings_.lineFollowsTone && sounds ? settings_.heardLine : nullptr;
}

TimePoint HandKey::heardTime(TimePoint heard) {
  // A sound that keeps no timeline is heard at once; times never go back.
  lastHeard_ = std::max({lastHeard_, heard, clock_.now()});
  return lastHeard_;
}

void HandKey::beginAfresh() {
  decoder_.finish();
  everKeyed_ = false;
}

void HandKey::setToneHertz(int hertz) {
  // A tone sounding is stopped at its key-up whatever the pitch is now.
  settings_.toneHertz = hertz;
}

void HandKey::setTimes(KeyerTimes times) {
  settings_.times = times;
  keyer_.setTimes(times);
}

std::vector<std::string> HandKey::takeNotices() {
  std::vector<std::string> notices;
  notices.swap(notices_);
  return notices;
}

void HandKey::key(const KeyEdge& edge) {
  if (edge.down) {
    if (everKeyed_) decoder_.space(edge.at - lastUp_);
    everKeyed_ = true;
    lastDown_ = edge.at;
    if (line_ != nullptr && heardLine() == nullptr) line_->writeLineControl(values_.lineOnValue);
    // The side tone as soon as the output can sound it.
    if (tone_ != nullptr && settings_.toneHertz > 0) {
      tone_->requestSoonest(settings_.toneHertz, kSideToneTicks);
      toneHertzOn_ = settings_.toneHertz;
    }
    // The tone starts to be heard its length before its planned heard end.
    if (heardLine()) {
      heardLine()->schedule(heardTime(tone_->heardEnd() - std::chrono::round<Nanos>(kSideToneTicks)),
                            true);
    }
  } else {
    lastUp_ = edge.at;
    decoder_.mark(edge.at - lastDown_);
    if (line_ != nullptr && heardLine() == nullptr) {
      line_->writeLineControl(values_.savedLineControl);
    }
    if (tone_ != nullptr && toneHertzOn_ > 0) tone_->request(toneHertzOn_, Ticks(0));
    toneHertzOn_ = 0;
    // Cut, the tone's heard end is where the stop is heard.
    if (heardLine()) heardLine()->schedule(heardTime(tone_->heardEnd()), false);
  }
}

void HandKey::applyEdges() {
  for (const KeyEdge& e : edges_) key(e);
  edges_.clear();
}

void HandKey::apply(const std::vector<ContactEvent>& contacts) {
  for (const ContactEvent& c : contacts) keyer_.contact(c, edges_);
  if (filter_.takeHeldTooLong()) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        settings_.filter.longestHold);
    notices_.push_back("A key contact was held for more than " + std::to_string(seconds.count()) +
                       " s: the line is released.");
  }
  applyEdges();
}

void HandKey::advance(TimePoint now) {
  std::vector<ContactEvent> contacts;
  filter_.advanceTo(now, contacts);
  apply(contacts);
  keyer_.advanceTo(now, edges_);
  applyEdges();
  if (everKeyed_ && !keyer_.down()) decoder_.idle(now - lastUp_);
}

void HandKey::serveUntil(TimePoint deadline, bool untilDown) {
  while (!gone_) {
    advance(clock_.now());
    if (untilDown && keyer_.down()) return;
    const TimePoint now = clock_.now();
    if (now >= deadline) return;
    TimePoint wake = deadline;
    for (const auto& d : {filter_.nextDeadline(), keyer_.nextDeadline()}) {
      if (d) wake = std::min(wake, std::max(*d, now));
    }
    if (everKeyed_ && !keyer_.down()) {
      if (const auto idle = decoder_.idleDeadline()) wake = std::min(wake, std::max(lastUp_ + *idle, now));
    }
    const ContactRead read = input_.next(wake);
    if (read.kind == ContactRead::Kind::kTimeout && clock_.now() < wake) {
      advance(clock_.now());
      return;  // woken by the descriptor the input also watches
    }
    if (read.kind == ContactRead::Kind::kEvent) {
      std::vector<ContactEvent> contacts;
      filter_.feed(read.event, contacts);
      apply(contacts);
    } else if (read.kind == ContactRead::Kind::kGone) {
      gone_ = true;
      std::vector<ContactEvent> contacts;
      filter_.releaseAll(clock_.now(), contacts);
      stop();
      notices_.push_back("The hand key has gone (" + read.why + "); carrying on with the keyboard.");
    }
  }
}

void HandKey::stop() {
  // The keyer gives the key-up edge when it was down.
  keyer_.stop(clock_.now(), edges_);
  applyEdges();
  // Whatever happened before, the line ends up.
  if (line_ != nullptr && heardLine() == nullptr) line_->writeLineControl(values_.savedLineControl);
}

}  // namespace cwsuite
