/*
 * Moves virtual time through the alarm's due times to the deadline, without real waiting.
 */
#include "core/system/render_clock.h"

namespace cwsuite {

void RenderClock::sleepUntil(TimePoint deadline) {
  // Ends only if due() moves nextDue() past the deadline or to none.
  while (alarm_ != nullptr) {
    const std::optional<TimePoint> due = alarm_->nextDue();
    if (!due || *due > deadline) break;
    // An overdue alarm fires at the present time; the clock never runs back.
    if (*due > now_) now_ = *due;
    alarm_->due(now_);
  }
  if (deadline > now_) now_ = deadline;
}

}  // namespace cwsuite
