// A sound server's stream for a latency plan: the buffer asked of the server
// aims at the fill, starts within it, leaves the server's sink a real part of
// it and the stream's queue more than a pass, and has room for the longest
// latency the plan can grow to; passes fall due a period after the last,
// whatever woke it; a frame is heard where the server's last answer puts it;
// a poll never ends before the deadline it waits for.
#include "core/sound/server_stream_plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "core/sound/samples.h"

namespace {

using namespace std::chrono_literals;
using cwsuite::LatencyPlan;
using cwsuite::Nanos;
using cwsuite::ServerBuffer;
using cwsuite::TimePoint;

constexpr int kRate = 48000;
constexpr int kFrameBytes = 2;

std::int64_t bytesOf(Nanos span) {
  return cwsuite::samplesIn(span, kRate) * kFrameBytes;
}

TEST(ServerStreamPlanTest, TheBufferHoldsTheFillAndStartsWithinIt) {
  for (const Nanos fixed : {Nanos(0), Nanos(5ms), Nanos(10ms), Nanos(20ms),
                            Nanos(60ms), Nanos(500ms)}) {
    SCOPED_TRACE(fixed.count());
    const LatencyPlan plan(fixed, cwsuite::kServerStreamShortest);
    const ServerBuffer b = cwsuite::serverBufferFor(plan, kRate, kFrameBytes);
    const std::int64_t fill = bytesOf(LatencyPlan::fillOf(plan.wanted()));
    EXPECT_EQ(b.targetLength, fill);
    // A server adjusting the latency keeps (target - 2 requests) / 2 in its
    // sink: a real part of the fill, and the queue keeps more than a pass.
    ASSERT_LT(2 * b.minimumRequest, b.targetLength);
    const std::int64_t sinkPart = (b.targetLength - 2 * b.minimumRequest) / 2;
    EXPECT_GE(sinkPart * 5, fill);
    EXPECT_GT(fill - sinkPart, bytesOf(plan.period()));
    // The server starts (and starts again after running dry) within the
    // fill, so the first fill written starts it.
    EXPECT_GT(b.prebuffer, 0u);
    EXPECT_LE(b.prebuffer, b.targetLength);
    // Room for the longest fill written ahead, and a late pass on top.
    EXPECT_GE(b.maxLength,
              bytesOf(LatencyPlan::fillOf(plan.longest())) +
                  bytesOf(cwsuite::kServerAhead) + bytesOf(plan.period()));
    for (const std::uint32_t size :
         {b.maxLength, b.targetLength, b.prebuffer, b.minimumRequest}) {
      EXPECT_EQ(size % kFrameBytes, 0u) << size;
    }
  }
}

TEST(ServerStreamPlanTest, AnAdaptivePlanHasRoomForItsLongestLatency) {
  const LatencyPlan adaptive(Nanos(0), cwsuite::kServerStreamShortest);
  const LatencyPlan longest(LatencyPlan::kAdaptiveLongest);
  const ServerBuffer a = cwsuite::serverBufferFor(adaptive, kRate, kFrameBytes);
  const ServerBuffer l = cwsuite::serverBufferFor(longest, kRate, kFrameBytes);
  EXPECT_LT(a.targetLength, l.targetLength);
  EXPECT_EQ(a.maxLength, l.maxLength);
  // Frames of another size scale every length.
  const ServerBuffer stereo = cwsuite::serverBufferFor(adaptive, kRate, 4);
  EXPECT_EQ(stereo.targetLength, 2 * a.targetLength);
  EXPECT_EQ(stereo.maxLength, 2 * a.maxLength);
}

TEST(ServerStreamPlanTest, PassesFallDueAPeriodAfterTheLastWhateverWokeIt) {
  const TimePoint t0(1000s);
  cwsuite::PassSchedule schedule(8ms, t0);
  EXPECT_EQ(schedule.due(), t0);
  struct Step {
    Nanos ranAt;  // from t0
    Nanos nextDue;
  };
  const Step steps[] = {
      {0ms, 8ms},    // on time
      {9ms, 17ms},   // a little late
      {12ms, 20ms},  // out of turn, for a sound laid: the next is put off
      {50ms, 58ms},  // after a stall: the next a period on, not at once
      {58ms, 66ms},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.ranAt.count());
    schedule.passed(t0 + s.ranAt);
    EXPECT_EQ(schedule.due(), t0 + s.nextDue);
  }
}

TEST(ServerStreamPlanTest, AFrameIsHeardAtTheServersPositionPlusItsDistance) {
  const TimePoint read(500s);
  const cwsuite::ServerTiming playing{read, 48'000, 4ms, 100us, true};
  cwsuite::ServerTiming stopped = playing;
  stopped.playing = false;
  struct Case {
    const char* what;
    const cwsuite::ServerTiming* timing;
    std::int64_t frame;
    Nanos now;  // from the answer's reading
    Nanos heard;  // from the answer's reading
  };
  const Case cases[] = {
      {"the frame at the read position", &playing, 48'000, 0ms, 3900us},
      {"10 ms of frames beyond it", &playing, 48'480, 0ms, 13900us},
      {"read later: the same moment", &playing, 48'480, 7ms, 13900us},
      {"behind the position: already heard", &playing, 47'520, 0ms, -6100us},
      {"not playing, seen at once", &stopped, 48'480, 0ms, 13900us},
      {"not playing, seen later: from now", &stopped, 48'480, 30ms, 34ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cwsuite::heardAt(*c.timing, c.frame, kRate, read + c.now),
              read + c.heard);
  }
}

TEST(ServerStreamPlanTest, APollNeverEndsBeforeItsDeadline) {
  const TimePoint until(1000s);
  struct Case {
    Nanos before;
    std::int64_t micros;
  };
  for (const Case c : {Case{8ms, 8000}, Case{1500ns, 2}, Case{1ns, 1},
                       Case{1000ns, 1}, Case{0ns, 0}, Case{-3ms, 0}}) {
    SCOPED_TRACE(c.before.count());
    EXPECT_EQ(cwsuite::pollMicroseconds(until - c.before, until), c.micros);
  }
}

}  // namespace
