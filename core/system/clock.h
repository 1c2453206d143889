// The monotonic clock behind every wait of the programs, and a manual twin
// for tests whose waits advance time at once.
#pragma once

#include <atomic>
#include <chrono>

namespace core {

using Nanos = std::chrono::nanoseconds;
// A point on the monotonic clock (CLOCK_MONOTONIC in the real programs).
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Nanos>;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Returns once now() >= deadline; at once if it has passed.
  virtual void sleepUntil(TimePoint deadline) = 0;
};

// CLOCK_MONOTONIC with clock_nanosleep(TIMER_ABSTIME). Any thread may call it.
class MonotonicClock final : public Clock {
 public:
  TimePoint now() const override;
  void sleepUntil(TimePoint deadline) override;
};

// Time moves only when told: sleepUntil() jumps to the deadline.
// Thread-safe, so threaded parts can be driven by it too.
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

}  // namespace core
