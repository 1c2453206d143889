// Real-time scheduling of the calling thread: granted to a privileged
// process, clamped to the user's RLIMIT_RTPRIO, refused without either.
// Each case runs in a forked child, since limits and user are per process.
#include "devices/realtime_priority.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

struct Seen {
  // What raiseToRealtime returned; kCannotSetUp when this machine does not
  // let the child set the limit or change user, -1 when the child failed.
  int granted = -1;
  int policy = -1;   // of the raising thread afterwards, flags included
  int priority = -1;
  int otherPolicy = -1;  // of a thread that did not ask
};

enum class Who { kAsWeAre, kUnprivileged };
constexpr int kCannotSetUp = -2;

// Forks; in the child, optionally sets RLIMIT_RTPRIO and drops to nobody,
// then a new thread asks for priority 30.
Seen raiseInChild(Who who, int rtprioLimit) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Seen seen;
    bool setUp = true;
    if (rtprioLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(rtprioLimit),
                         static_cast<rlim_t>(rtprioLimit)};
      setUp = setrlimit(RLIMIT_RTPRIO, &limit) == 0;
    }
    // Leaving uid 0 drops every capability, CAP_SYS_NICE too.
    if (setUp && who == Who::kUnprivileged && geteuid() == 0) {
      setUp = setuid(65534) == 0;
    }
    if (!setUp) {
      seen.granted = kCannotSetUp;
      if (write(fds[1], &seen, sizeof seen) != sizeof seen) _exit(3);
      _exit(0);
    }
    std::thread raiser([&] {
      seen.granted = cwsuite::raiseToRealtime(30) ? 1 : 0;
      seen.policy = sched_getscheduler(0);
      sched_param param{};
      sched_getparam(0, &param);
      seen.priority = param.sched_priority;
    });
    raiser.join();
    seen.otherPolicy = sched_getscheduler(0);
    if (write(fds[1], &seen, sizeof seen) != sizeof seen) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  Seen seen;
  if (pid < 0 || read(fds[0], &seen, sizeof seen) != sizeof seen) seen = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return seen;
}

TEST(RealtimePriorityTest, APrivilegedProcessGetsFifoForTheAskingThreadOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  const Seen seen = raiseInChild(Who::kAsWeAre, -1);
  EXPECT_EQ(seen.granted, 1);
  EXPECT_EQ(seen.policy, SCHED_FIFO | SCHED_RESET_ON_FORK);
  EXPECT_EQ(seen.priority, 30);
  EXPECT_EQ(seen.otherPolicy, SCHED_OTHER);
}

TEST(RealtimePriorityTest, AnUnprivilegedUserGetsAtMostItsLimit) {
  struct Case {
    int limit;
    int granted;
    int policy;
    int priority;
  };
  const Case cases[] = {
      {5, 1, SCHED_FIFO | SCHED_RESET_ON_FORK, 5},
      {0, 0, SCHED_OTHER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Seen seen = raiseInChild(Who::kUnprivileged, c.limit);
    if (seen.granted == kCannotSetUp) {
      std::printf("limit %d: this machine does not let a child set it\n",
                  c.limit);
      continue;
    }
    EXPECT_EQ(seen.granted, c.granted);
    EXPECT_EQ(seen.policy, c.policy);
    EXPECT_EQ(seen.priority, c.priority);
  }
}

}  // namespace
