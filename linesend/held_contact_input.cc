/*
 * Puts a queue between the hand key's input and its reader. Reads go in at the back, through
 * takeIn() or next() itself, and leave at the front once their time plus the shared delay has
 * come. The end of the input is queued like an event, so it is given out after all that came
 * before it.
 */
#include "linesend/held_contact_input.h"

#include <algorithm>
#include <utility>

namespace cwsuite::linesend {

using Kind = cwsuite::ContactRead::Kind;

std::size_t HeldContactInput::takeIn() {
  std::size_t taken = 0;
  while (!gone_) {
    cwsuite::ContactRead read = input_.next(clock_.now());
    if (read.kind == Kind::kTimeout) break;
    gone_ = read.kind == Kind::kGone;
    waiting_.push_back(std::move(read));
    ++taken;
  }
  return taken;
}

void HeldContactInput::waitAndTake(cwsuite::TimePoint until) {
  if (clock_.now() < until) wait_(until);
  takeIn();
}

bool HeldContactInput::pressWaiting() const {
  return std::any_of(waiting_.begin(), waiting_.end(), [](const cwsuite::ContactRead& r) {
    return r.kind == Kind::kGone || (r.kind == Kind::kEvent && r.event.pressed);
  });
}

void HeldContactInput::holdUntil(cwsuite::TimePoint at) {
  delay_ = cwsuite::Nanos(0);
  if (!waiting_.empty() && waiting_.front().kind == Kind::kEvent) {
    // With the first press at 1.00 s and the line ready at 1.25 s the delay is 0.25 s, and a
    // release made at 1.06 s comes out at 1.31 s. It is never below zero, so no event moves
    // earlier.
    delay_ = std::max(cwsuite::Nanos(0), at - waiting_.front().event.at);
  }
}

cwsuite::ContactRead HeldContactInput::next(cwsuite::TimePoint deadline) {
  for (;;) {
    if (waiting_.empty() && wait_) {
      while (waiting_.empty() && clock_.now() < deadline) waitAndTake(deadline);
      if (waiting_.empty()) return {};
      continue;
    }
    if (waiting_.empty()) {
      cwsuite::ContactRead read = input_.next(deadline);
      if (read.kind == Kind::kTimeout) return read;
      gone_ = gone_ || read.kind == Kind::kGone;
      waiting_.push_back(std::move(read));
      continue;
    }
    cwsuite::ContactRead& first = waiting_.front();
    const cwsuite::TimePoint now = clock_.now();
    // Only events are delayed; the end of the input is due at once when it reaches the front.
    const cwsuite::TimePoint due = first.kind == Kind::kEvent ? first.event.at + delay_ : now;
    if (due <= now) {
      cwsuite::ContactRead read = std::move(first);
      waiting_.pop_front();
      if (read.kind == Kind::kEvent) read.event.at = due;
      return read;
    }
    if (deadline <= now) return {};
    // Until it is due, what else arrives is taken in behind it.
    const cwsuite::TimePoint until = std::min(due, deadline);
    if (wait_) {
      waitAndTake(until);
      continue;
    }
    if (gone_) {
      // With the input gone nothing more can arrive, so only the clock is waited for.
      clock_.sleepUntil(until);
      continue;
    }
    cwsuite::ContactRead read = input_.next(until);
    if (read.kind != Kind::kTimeout) {
      gone_ = gone_ || read.kind == Kind::kGone;
      waiting_.push_back(std::move(read));
    }
  }
}

}  // namespace cwsuite::linesend
