/*
 * Times the elements of a paddle key as a cycle of idle, mark and space. contact() first runs the
 * cycle up to the event's time with advanceTo(), then updates the held and remembered paddles. At
 * the end of a space advanceTo() asks choose() for the next element and start() begins it. Element
 * edges carry their computed times, not the time of the call, so a late call does not shift the
 * rhythm.
 */
#include "core/paddle/paddle_keyer.h"

#include <algorithm>

namespace cwsuite {
namespace {

// The index into pressedAt_, remembered_ and the first two places of held_; it must agree with
// contact(), where 0 is the dot.
int indexOf(Element e) { return e == Element::kDot ? 0 : 1; }
Element otherOf(Element e) { return e == Element::kDot ? Element::kDash : Element::kDot; }

Nanos nanosOf(Ticks ticks) { return std::chrono::round<Nanos>(ticks); }

}  // namespace

// Compares with nameOf(), so the two directions cannot disagree; a new mode has to be added to
// this list as well as to that switch.
std::optional<KeyerMode> keyerModeOf(std::string_view name) {
  for (const KeyerMode mode : {KeyerMode::kStraight, KeyerMode::kIambicA, KeyerMode::kIambicB,
                               KeyerMode::kUltimatic, KeyerMode::kSingle}) {
    if (name == nameOf(mode)) return mode;
  }
  return std::nullopt;
}

std::string_view nameOf(KeyerMode mode) {
  switch (mode) {
    case KeyerMode::kStraight:
      return "straight";
    case KeyerMode::kIambicA:
      return "iambic-a";
    case KeyerMode::kIambicB:
      return "iambic-b";
    case KeyerMode::kUltimatic:
      return "ultimatic";
    case KeyerMode::kSingle:
      return "single";
  }
  return "";
}

KeyerTimes keyerTimesOf(const ElementTiming& timing) {
  return {nanosOf(timing.dot), nanosOf(timing.dash), nanosOf(timing.dot)};
}

PaddleKeyer::PaddleKeyer(KeyerMode mode, KeyerTimes times, bool swap)
    : mode_(mode), times_(times), swap_(swap) {}

bool PaddleKeyer::busy() const {
  return phase_ != Phase::kIdle || held_[0] || held_[1] || held_[2];
}

// The end of a space is a deadline even when no element follows, because only then does the keyer
// turn idle.
std::optional<TimePoint> PaddleKeyer::nextDeadline() const {
  switch (phase_) {
    case Phase::kMark:
      return markEnd_;
    case Phase::kSpace:
      return elementEnd_;
    case Phase::kIdle:
      break;
  }
  return std::nullopt;
}

void PaddleKeyer::edge(TimePoint at, bool down, std::vector<KeyEdge>& out) {
  if (down == down_) return;
  down_ = down;
  out.push_back({at, down});
}

// Both ends are fixed here, which is why new times count from the next element on. With dot and
// space 60 ms and dash 180 ms, a dash begun at 0 ends at 180 and the next element may start at
// 240.
void PaddleKeyer::start(Element element, TimePoint at, std::vector<KeyEdge>& out) {
  element_ = element;
  phase_ = Phase::kMark;
  markEnd_ = at + (element == Element::kDot ? times_.dot : times_.dash);
  elementEnd_ = markEnd_ + times_.space;
  remembered_[indexOf(element)] = false;
  const int other = indexOf(otherOf(element));
  if (mode_ == KeyerMode::kIambicB && held_[other]) remembered_[other] = true;
  edge(at, true, out);
}

// Trying the other element first is what makes a squeeze alternate in the iambic modes. Single
// mode tries the held last element first, so the other paddle waits until that one is let go.
std::optional<Element> PaddleKeyer::choose() const {
  const Element last = element_, other = otherOf(last);
  const auto wanted = [&](Element e) { return held_[indexOf(e)] || remembered_[indexOf(e)]; };
  switch (mode_) {
    case KeyerMode::kIambicA:
    case KeyerMode::kIambicB:
      if (wanted(other)) return other;
      if (wanted(last)) return last;
      break;
    case KeyerMode::kUltimatic:
      // The paddle pressed last wins, held or remembered.
      if (wanted(last) && wanted(other)) {
        return pressedAt_[indexOf(other)] > pressedAt_[indexOf(last)] ? other : last;
      }
      if (wanted(other)) return other;
      if (wanted(last)) return last;
      break;
    case KeyerMode::kSingle:
      if (held_[indexOf(last)]) return last;
      if (wanted(other)) return other;
      if (wanted(last)) return last;
      break;
    case KeyerMode::kStraight:
      break;
  }
  return std::nullopt;
}

// Loops because one call may cover several elements. With dot and space 60 ms and the dit held
// from 0, a call for 250 gives up at 60, down at 120, up at 180 and down at 240.
void PaddleKeyer::advanceTo(TimePoint now, std::vector<KeyEdge>& out) {
  while (true) {
    if (phase_ == Phase::kMark && markEnd_ <= now) {
      edge(markEnd_, false, out);
      phase_ = Phase::kSpace;
    } else if (phase_ == Phase::kSpace && elementEnd_ <= now) {
      if (const auto next = choose()) {
        start(*next, elementEnd_, out);
      } else {
        phase_ = Phase::kIdle;
        remembered_ = {};
      }
    } else {
      break;
    }
  }
  now_ = std::max(now_, now);
}

void PaddleKeyer::contact(const ContactEvent& event, std::vector<KeyEdge>& out) {
  const TimePoint at = std::max(event.at, now_);
  // Must come before held_ changes, so that elements due earlier are chosen from the paddles as
  // they were then.
  advanceTo(at, out);
  int which = static_cast<int>(event.contact);
  if (swap_ && which < 2) which = 1 - which;
  if (held_[which] == event.pressed) return;
  held_[which] = event.pressed;
  if (mode_ == KeyerMode::kStraight) {
    edge(at, held_[0] || held_[1] || held_[2], out);
    return;
  }
  // A release leaves the memory alone, so a short tap during an element is still sent after it.
  if (which == 2 || !event.pressed) return;
  pressedAt_[which] = at;
  const Element element = which == 0 ? Element::kDot : Element::kDash;
  if (phase_ == Phase::kIdle) {
    start(element, at, out);
  } else {
    remembered_[which] = true;
  }
}

// Cuts the element short at the given time without running up to it. As held_ is cleared, the
// later release of a paddle still down changes nothing.
void PaddleKeyer::stop(TimePoint at, std::vector<KeyEdge>& out) {
  at = std::max(at, now_);
  now_ = at;
  edge(at, false, out);
  phase_ = Phase::kIdle;
  held_ = {};
  remembered_ = {};
}

}  // namespace cwsuite
