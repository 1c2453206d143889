/*
 * Moves the calling thread to first-in, first-out scheduling, with one second try at the user's
 * own limit when the asked priority is refused.
 */
#include "devices/realtime_priority.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>

namespace cwsuite {
namespace {

bool setFifo(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // Pid 0 is the calling thread alone.
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace

bool raiseToRealtime(int priority) {
  priority = std::clamp(priority, sched_get_priority_min(SCHED_FIFO),
                        sched_get_priority_max(SCHED_FIFO));
  if (setFifo(priority)) return true;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) {
    return false;
  }
  // Asked for 20 with a limit of 15, the second try is at 15; a limit of 20 or more did not cause
  // the refusal.
  if (limit.rlim_cur >= static_cast<rlim_t>(priority)) return false;
  return setFifo(static_cast<int>(limit.rlim_cur));
}

bool becomeTimingThread(int priority) {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  return raiseToRealtime(priority);
}

}  // namespace cwsuite
