// The clock of a rendered run: it starts at 0 and moves only when the run
// waits, jumping to each deadline at once, so the run goes as fast as the
// machine allows while every time in it is the time it would have been live.
// Before it jumps it stops at each due time of its alarm (the key line's
// edges), so what happens there sees the exact time. Program thread only.
#pragma once

#include <optional>

#include "platform/clock.h"

namespace cwsuite {

class RenderClock final : public Clock {
 public:
  // Something that must happen at given times on this clock.
  class Alarm {
   public:
    virtual ~Alarm() = default;
    // The earliest time something is due; none when nothing is.
    virtual std::optional<TimePoint> nextDue() const = 0;
    // Called with now() at that time.
    virtual void due(TimePoint now) = 0;
  };

  TimePoint now() const override { return now_; }
  // Stops at each alarm time up to the deadline, then stands at it.
  void sleepUntil(TimePoint deadline) override;
  // At most one alarm; nullptr for none. It must outlive its use here.
  void setAlarm(Alarm* alarm) { alarm_ = alarm; }

 private:
  TimePoint now_{};
  Alarm* alarm_ = nullptr;
};

}  // namespace cwsuite
