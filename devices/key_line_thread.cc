#include "devices/key_line_thread.h"

#include <algorithm>
#include <chrono>

#include "devices/realtime_priority.h"
#include "devices/signal_watch.h"

namespace cwsuite {
namespace {

// A sleep of this thread (real-time when permitted, timer slack 1 ns) ends
// some tens of microseconds late; it wakes this much early and spins to the
// deadline. 250 us cost 1 % of a core at 99 wpm for no better edges.
constexpr auto kSpin = std::chrono::microseconds(60);

}  // namespace

KeyLineThread::KeyLineThread(KeyingLine& line, const Clock& clock,
                             KeyLineValues values)
    : line_(line), clock_(clock), values_(values), thread_([this] { run(); }) {
  // On a busy machine a new thread may wait milliseconds for its first run:
  // the first edge must not.
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return running_; });
}

KeyLineThread::~KeyLineThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
  try {
    line_.writeLineControl(values_.savedLineControl);
  } catch (...) {
    // The line devices report their own failures; a destructor must not throw.
  }
}

void KeyLineThread::schedule(TimePoint at, bool on) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({at, on});
  }
  wake_.notify_all();
}

void KeyLineThread::releaseNow() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  ++releases_;
  // Under the lock, so no change taken before the release lands after it.
  try {
    line_.writeLineControl(values_.savedLineControl);
  } catch (...) {
  }
  wake_.notify_all();
}

void KeyLineThread::run() {
  becomeTimingThread(kKeyLinePriority);
  std::unique_lock lock(mutex_);
  running_ = true;
  wake_.notify_all();
  while (!stopping_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const TimePoint at = queue_.front().first;
    const TimePoint now = clock_.now();
    if (now < at - kSpin) {
      // The wait is measured on the clock the thread is given; woken early
      // by a new entry or a release, it looks at the queue again.
      wake_.wait_for(lock, std::min<Nanos>(at - kSpin - now, kLongestSleep));
      continue;
    }
    if (now < at) {
      const unsigned long releases = releases_;
      lock.unlock();
      while (clock_.now() < at) {
      }
      lock.lock();
      if (releases != releases_ || stopping_) continue;  // dropped meanwhile
    }
    const bool on = queue_.front().second;
    queue_.pop_front();
    // Stopped (SIGTSTP) and not yet taken up again: edges that fell due
    // meanwhile are dropped, never keyed late.
    if (on && SignalWatch::keyingHeld()) continue;
    try {
      line_.writeLineControl(on ? values_.lineOnValue
                                : values_.savedLineControl);
    } catch (...) {
      // Reported by the line device itself; the timing goes on.
    }
  }
}

}  // namespace cwsuite
