// The virtual clock of the tests: time moves only when told, and
// sleepUntil() jumps to the deadline, so waits cost nothing and every time
// is exact. Thread-safe, so threaded parts can be driven by it too.
#pragma once

#include <atomic>

#include "platform/clock.h"

namespace cwsuite {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1000)))
      : now_(start.time_since_epoch().count()) {}
  TimePoint now() const override { return TimePoint(Nanos(now_.load())); }
  void sleepUntil(TimePoint deadline) override;
  void advance(Nanos by) { now_ += by.count(); }

 private:
  std::atomic<Nanos::rep> now_;
};

}  // namespace cwsuite
