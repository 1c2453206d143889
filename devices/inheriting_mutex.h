// A mutex with priority inheritance (PTHREAD_PRIO_INHERIT): a thread that
// holds it runs at the priority of the highest waiting for it, so a
// real-time thread is not held up for a time slice by an ordinary thread
// preempted while holding the lock on a busy machine. Lockable, for
// std::unique_lock and std::condition_variable_any. Any thread.
#pragma once

#include <pthread.h>

#include <system_error>

namespace cwsuite {

class InheritingMutex {
 public:
  InheritingMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Where the system has no priority inheritance, a plain mutex.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    const int error = pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "mutex");
  }
  ~InheritingMutex() { pthread_mutex_destroy(&mutex_); }
  InheritingMutex(const InheritingMutex&) = delete;
  InheritingMutex& operator=(const InheritingMutex&) = delete;

  void lock() {
    const int error = pthread_mutex_lock(&mutex_);
    if (error != 0) throw std::system_error(error, std::generic_category(), "mutex");
  }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

}  // namespace cwsuite
