// The key line switched at given times by a thread of its own, sleeping on
// absolute deadlines of the monotonic clock and spinning the last fraction of
// a millisecond, so the line follows the tone as it is heard. schedule() and
// releaseNow() may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/keying_line.h"

namespace core {

class KeyLineThread final : public KeyLineScheduler {
 public:
  // Writes values.lineOnValue for on and values.savedLineControl for off.
  // line must outlive this object; only this object writes it meanwhile.
  KeyLineThread(KeyingLine& line, KeyLineValues values);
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
  const KeyLineValues values_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<TimePoint, bool>> queue_;  // guarded by mutex_
  bool stopping_ = false;                         // guarded by mutex_
  bool running_ = false;  // guarded by mutex_; set once the thread is ready
  // Counts releases, so a change waited for outside the lock is still due.
  unsigned long releases_ = 0;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace core
