// The key line of a rendered run: each edge the sound schedules is written
// to the line when the render clock reaches its time, so a trace of the line
// carries the run's own times. Program thread only (the render clock's).
#pragma once

#include <deque>
#include <utility>

#include "core/system/render_clock.h"
#include "platform/keying_line.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

class RenderKeyLine final : public KeyEdgeScheduler, public RenderClock::Alarm {
 public:
  // Becomes the clock's alarm. line and clock must outlive this object.
  RenderKeyLine(KeyingLine& line, KeyLineValues values, RenderClock& clock);
  // Writes the edges due by now, then leaves the line up.
  ~RenderKeyLine() override;
  RenderKeyLine(const RenderKeyLine&) = delete;
  RenderKeyLine& operator=(const RenderKeyLine&) = delete;

  void schedule(TimePoint at, bool on) override;
  void releaseNow() override;

  std::optional<TimePoint> nextDue() const override;
  void due(TimePoint now) override;

 private:
  void set(bool on);

  KeyingLine& line_;
  KeyLineValues values_;
  RenderClock& clock_;
  std::deque<std::pair<TimePoint, bool>> pending_;
  bool on_ = false;
};

}  // namespace cwsuite
