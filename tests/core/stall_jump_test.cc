// The stall rule of a paced sound output: a heard time far off the mark is
// made good at once, but frames are skipped only as far as the device's
// queue shows a stall, never more than the heard time is off, and never for
// a late report the queue does not show (skipping then drains the queue
// below its fill, the server runs dry, and the next pass is late again).
#include "core/sound/stall_jump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using namespace std::chrono_literals;
using cwsuite::Nanos;

constexpr int kRate = 48000;
constexpr std::int64_t kMs = 48;      // frames per millisecond
constexpr std::int64_t kFill = 17 * kMs;

TEST(StallJumpTest, SkipsOnlyWhatTheQueueHoldsBeyondItsFill) {
  struct Case {
    const char* what;
    Nanos off;
    std::int64_t queued;
    std::int64_t skip;
    std::int64_t add;
  };
  const Case cases[] = {
      {"within the mark: left to the drift correction", 9ms,
       kFill + 9 * kMs, 0, 0},
      {"a stall of 30 ms, its frames still queued", 30ms, kFill + 30 * kMs,
       30 * kMs, 0},
      {"a stall the queue shows only in part", 30ms, kFill + 12 * kMs,
       12 * kMs, 0},
      {"never more than the heard time is off", 12ms, kFill + 40 * kMs,
       12 * kMs, 0},
      {"a report 15 ms late over a queue at its fill", 15ms, kFill, 0, 0},
      {"a server run dry, the queue below its fill", 20ms, kFill / 2, 0, 0},
      {"the device's room unknown", 30ms, -1, 0, 0},
      {"heard 15 ms early: silence first", -15ms, kFill - 15 * kMs, 0,
       15 * kMs},
      {"heard early, the queue short by less: only the shortfall", -15ms,
       kFill - 11 * kMs, 0, 11 * kMs},
      {"heard 14 ms early by a server not playing yet, its queue full",
       -14ms, kFill + 10 * kMs, 0, 0},
      {"heard early, room unknown: silence first", -15ms, -1, 0, 15 * kMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const cwsuite::StallJump jump = cwsuite::stallJump(c.off, c.queued, kFill, kRate);
    EXPECT_EQ(jump.skip, c.skip);
    EXPECT_EQ(jump.add, c.add);
  }
}

// A model device and server, passes of 8 ms for 20 s: a real stall of
// 32 ms (the server takes nothing for four passes while the frames are
// written), later the server's own latency growing by 12 ms (after a
// suspend), and a server that, like PulseAudio's, lengthens its latency by
// 10 ms each time it runs dry. Skipping for the grown latency drained the
// queue, the server ran dry and grew its latency again, and the output
// skipped pass after pass; what is skipped must stay within the stall.
TEST(StallJumpTest, ASkipNeverTriggersTheNextOne) {
  constexpr std::int64_t kPass = 8 * kMs;
  const Nanos passTime = 8ms;
  std::int64_t queued = kFill - kPass;  // after the device's pass
  Nanos serverLatency{0};  // beyond what the report learned
  Nanos gaps{0};           // silences heard where frames were missing
  std::int64_t skipped = 0;
  std::int64_t ahead = 0;  // frames skipped, not yet due
  Nanos stalled{0};
  for (int pass = 0; pass < 2500; ++pass) {
    // The output: frames due this pass, unless skipped ahead of time.
    const std::int64_t write = std::max<std::int64_t>(0, kPass - ahead);
    ahead -= kPass - write;
    queued += write;
    // The device plays a pass, or stalls.
    if (pass >= 100 && pass < 104) {
      stalled += passTime;
    } else if (queued < kPass) {
      gaps += Nanos(1'000'000'000LL * (kPass - queued) / kRate);
      serverLatency += 10ms;
      queued = 0;
    } else {
      queued -= kPass;
    }
    if (pass == 500) serverLatency += 12ms;
    // Heard late by the stall, the gaps and the server's latency, less
    // what was skipped.
    const Nanos off = stalled + gaps + serverLatency -
                      Nanos(1'000'000'000LL * skipped / kRate);
    const cwsuite::StallJump jump =
        cwsuite::stallJump(off, queued, kFill - kPass, kRate);
    skipped += jump.skip;
    ahead += jump.skip;
    queued += jump.add;
  }
  EXPECT_GT(skipped, 0);
  EXPECT_LE(skipped, 32 * kMs);
}

}  // namespace
