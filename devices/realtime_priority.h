// Real-time scheduling for the threads whose timing is heard or keyed: on a
// busy machine a normal thread can wake milliseconds late, a real-time one
// within tens of microseconds.
#pragma once

namespace cwsuite {

// Priorities of our timing threads: the key line above the sound, both above
// the program's thread that lays the tones. That thread is real-time too, so
// that the machine's load cannot hold it while it holds a lock the key-line
// thread waits for.
inline constexpr int kKeyLinePriority = 30;
inline constexpr int kSoundPriority = 20;
inline constexpr int kProgramPriority = 10;

// Moves the calling thread to SCHED_FIFO at `priority`, or at the real-time
// limit the user is allowed (RLIMIT_RTPRIO) when that is lower. Returns
// false, changing nothing, when neither is permitted: the thread then keeps
// its normal scheduling, which is only less exact under load. Children of a
// fork start with normal scheduling.
bool raiseToRealtime(int priority);

// For a thread that wakes on deadlines: timer slack of 1 ns (the kernel's
// default 50 us would be most of the error allowed), then raiseToRealtime,
// whose answer it returns.
bool becomeTimingThread(int priority);

}  // namespace cwsuite
