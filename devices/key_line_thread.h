// The key line switched at given times by a thread of its own, sleeping
// until shortly before each deadline of the clock it is given and spinning
// on that clock for the last fraction of a millisecond, so the line follows
// the tone as it is heard. schedule() and releaseNow() may be called from
// any thread; the lock they share with the thread inherits its priority.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "devices/inheriting_mutex.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite {

class KeyLineThread final : public KeyEdgeScheduler {
 public:
  static constexpr Nanos kLongestSleep = std::chrono::seconds(1);

  // Writes values.lineOnValue for on and values.savedLineControl for off, at
  // the times of `clock` (the clock the times given to schedule() are read
  // from). line and clock must outlive this object; only this object writes
  // the line meanwhile. A virtual clock must be moved past a due change for
  // it to be made; a new schedule() or releaseNow() looks at the clock again
  // at once, and the thread itself at least every kLongestSleep.
  KeyLineThread(KeyingLine& line, const Clock& clock, KeyLineValues values);
  // Stops the thread and leaves the line up (savedLineControl).
  ~KeyLineThread() override;
  KeyLineThread(const KeyLineThread&) = delete;
  KeyLineThread& operator=(const KeyLineThread&) = delete;

  // A change in the past is made at once.
  void schedule(TimePoint at, bool on) override;
  // Drops what is scheduled and writes savedLineControl before returning.
  void releaseNow() override;

 private:
  void run();

  KeyingLine& line_;
  const Clock& clock_;
  const KeyLineValues values_;
  InheritingMutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::pair<TimePoint, bool>> queue_;  // guarded by mutex_
  bool stopping_ = false;                         // guarded by mutex_
  bool running_ = false;  // guarded by mutex_; set once the thread is ready
  // Counts releases, so a change waited for outside the lock is still due.
  unsigned long releases_ = 0;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace cwsuite
