// The server's timing answers followed: through a server that reads its
// streams a period at a time and answers with its position after the last
// read (as PipeWire's PulseAudio server does), the heard time followed stays
// near the truth although each answer is up to a period early; through one
// that answers with its position at the moment (PulseAudio), it is the
// truth; a drift of the server's clock is followed; an answer for a stream
// not playing stands alone.
#include "core/sound/server_timing_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/sound/samples.h"

namespace {

using namespace std::chrono_literals;
using cwsuite::Nanos;
using cwsuite::ServerTiming;
using cwsuite::ServerTimingWindow;
using cwsuite::TimePoint;

constexpr int kRate = 48000;
const TimePoint kStart = TimePoint(1000s);

// A server playing one stream from kStart on: frame n is heard at kStart +
// n / kRate (on the server's clock, `ppm` fast against ours), less
// `sinkDelay` before it is taken. It takes `period` frames at the start of
// each period (1: one at a time) and answers with its position after the
// last one it took.
struct Server {
  std::int64_t period = 1;
  Nanos sinkDelay{0};
  double ppm = 0;

  // Our clock's time at which the server's clock shows `t`, and back.
  TimePoint ours(Nanos serverSinceStart) const {
    return kStart + Nanos(static_cast<std::int64_t>(
                        static_cast<double>(serverSinceStart.count()) /
                        (1 + ppm * 1e-6)));
  }
  Nanos serverSince(TimePoint t) const {
    return Nanos(static_cast<std::int64_t>(
        static_cast<double>((t - kStart).count()) * (1 + ppm * 1e-6)));
  }
  TimePoint heard(std::int64_t frame) const {
    return ours(cwsuite::timeOfSamples(frame, kRate)) + sinkDelay;
  }
  ServerTiming answerAt(TimePoint at) const {
    // Frames the sink has taken by `at`, its delay ahead of being heard: a
    // whole period at the start of each.
    const std::int64_t taken = cwsuite::samplesIn(serverSince(at), kRate);
    ServerTiming t;
    t.readAt = at;
    t.readFrame = period == 1 ? taken : (taken / period + 1) * period;
    t.sinkDelay = sinkDelay;
    t.playing = true;
    return t;
  }
};

double msOff(const ServerTiming& followed, const Server& server,
             std::int64_t frame) {
  return std::chrono::duration<double, std::milli>(
             cwsuite::heardAt(followed, frame, kRate, followed.readAt) -
             server.heard(frame))
      .count();
}

// Answers about 200 ms apart at moments that vary against any server
// period (each a golden section of 50 ms on from the last's).
std::vector<TimePoint> answerTimes(int count) {
  std::vector<TimePoint> times;
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    phase += 0.6180339887;
    phase -= static_cast<int>(phase);
    times.push_back(kStart + 1s + i * Nanos(200ms) +
                    Nanos(static_cast<std::int64_t>(phase * 50e6)));
  }
  return times;
}

TEST(ServerTimingWindowTest, APeriodAtATimeServerIsFollowedNearTheTruth) {
  struct Case {
    std::int64_t period;
    Nanos sinkDelay;
    double withinMs;  // once the window is full
  };
  // The heard time of a single answer is early by up to a period (5.3, 21.3
  // and 42.7 ms): what the window follows, by under half of one.
  for (const Case c : {Case{256, 0ms, 2.5}, Case{1024, 0ms, 5.0},
                       Case{2048, 0ms, 10.0}, Case{1024, 4ms, 5.0}}) {
    SCOPED_TRACE(c.period);
    Server server;
    server.period = c.period;
    server.sinkDelay = c.sinkDelay;
    ServerTimingWindow window(kRate);
    double worstSingle = 0;
    const auto times = answerTimes(60);
    for (std::size_t i = 0; i < times.size(); ++i) {
      const ServerTiming answer = server.answerAt(times[i]);
      window.add(answer);
      const std::int64_t frame = answer.readFrame + 1000;
      // Never later than the truth: a frame is not heard before it is taken.
      EXPECT_LE(msOff(answer, server, frame), 0.001);
      worstSingle = std::min(worstSingle, msOff(answer, server, frame));
      if (i + 1 < ServerTimingWindow::kAnswers) continue;
      const double off = msOff(*window.latest(), server, frame);
      EXPECT_LE(off, 0.001) << i;
      EXPECT_GE(off, -c.withinMs) << i;
    }
    // The answers alone were off by most of a period.
    EXPECT_LT(worstSingle,
              -0.9 * cwsuite::timeOfSamples(c.period, kRate).count() / 1e6);
  }
}

TEST(ServerTimingWindowTest, AServerAnsweringItsPositionNowIsFollowedAsIs) {
  for (const Nanos sinkDelay : {Nanos(0), Nanos(3ms), Nanos(25ms)}) {
    SCOPED_TRACE(sinkDelay.count());
    Server server;
    server.sinkDelay = sinkDelay;
    ServerTimingWindow window(kRate);
    for (const TimePoint at : answerTimes(20)) {
      window.add(server.answerAt(at));
      const ServerTiming followed = *window.latest();
      const std::int64_t frame = followed.readFrame + 500;
      EXPECT_NEAR(msOff(followed, server, frame), 0, 0.03);
    }
  }
}

TEST(ServerTimingWindowTest, TheServerClocksDriftIsFollowed) {
  // Fast or slow by up to 1000 ppm: followed within the drift over the
  // window's 1.6 s, not as far as ever older answers would put it.
  for (const double ppm : {1000.0, -1000.0, 300.0}) {
    SCOPED_TRACE(ppm);
    Server server;
    server.period = 1024;
    server.ppm = ppm;
    ServerTimingWindow window(kRate);
    const auto times = answerTimes(100);
    for (std::size_t i = 0; i < times.size(); ++i) {
      window.add(server.answerAt(times[i]));
      if (i + 1 < ServerTimingWindow::kAnswers) continue;
      const ServerTiming followed = *window.latest();
      const double off = msOff(followed, server, followed.readFrame + 1000);
      EXPECT_NEAR(off, 0, 5.0 + 2.0 * std::abs(ppm) / 1000) << i;
    }
  }
}

TEST(ServerTimingWindowTest, AnAnswerForAStreamNotPlayingStandsAlone) {
  ServerTimingWindow window(kRate);
  EXPECT_FALSE(window.latest().has_value());
  const auto answer = [](TimePoint at, std::int64_t frame, bool playing) {
    ServerTiming t;
    t.readAt = at;
    t.readFrame = frame;
    t.playing = playing;
    return t;
  };
  // Playing answers, the first heard latest.
  window.add(answer(kStart, 0, true));
  window.add(answer(kStart + 200ms, 9700, true));
  EXPECT_EQ(window.latest()->readFrame, 0);
  // A stream that ran dry: only its new answer says anything.
  window.add(answer(kStart + 400ms, 19000, false));
  EXPECT_EQ(window.latest()->readFrame, 19000);
  EXPECT_FALSE(window.latest()->playing);
  // Playing again from further on: the answer before it is dropped too, as
  // it is not playing, although it would put frames later.
  window.add(answer(kStart + 600ms, 19100, true));
  EXPECT_EQ(window.latest()->readFrame, 19100);
  EXPECT_TRUE(window.latest()->playing);
  // A stream started again later than the old answers would have it: the
  // new position wins, as it hears frames later.
  window.add(answer(kStart + 800ms, 19100 + 4800, true));
  EXPECT_EQ(window.latest()->readFrame, 19100 + 4800);
}

}  // namespace
