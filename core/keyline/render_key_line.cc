/*
 * Queues timed key edges and plays them onto the line from due, writing only when the state
 * changes.
 */
#include "core/keyline/render_key_line.h"

namespace cwsuite {

RenderKeyLine::RenderKeyLine(KeyingLine& line, KeyLineValues values,
                             RenderClock& clock)
    : line_(line), values_(values), clock_(clock) {
  clock_.setAlarm(this);
}

RenderKeyLine::~RenderKeyLine() {
  clock_.setAlarm(nullptr);
  try {
    due(clock_.now());
    set(false);
  } catch (...) {
    // The line reports its own failures; nothing may leave a destructor.
  }
}

void RenderKeyLine::schedule(TimePoint at, bool on) {
  // Edges stay in arrival order and are not sorted. nextDue and due look at the front alone, so an
  // edge queued behind a later one waits for it.
  pending_.emplace_back(at, on);
}

void RenderKeyLine::releaseNow() {
  pending_.clear();
  set(false);
}

std::optional<TimePoint> RenderKeyLine::nextDue() const {
  if (pending_.empty()) return std::nullopt;
  return pending_.front().first;
}

void RenderKeyLine::due(TimePoint now) {
  while (!pending_.empty() && pending_.front().first <= now) {
    const bool on = pending_.front().second;
    // Popped before the write, so an edge whose write throws is not tried again.
    pending_.pop_front();
    set(on);
  }
}

void RenderKeyLine::set(bool on) {
  if (on == on_) return;
  on_ = on;
  line_.writeLineControl(on ? values_.lineOnValue : values_.savedLineControl);
}

}  // namespace cwsuite
