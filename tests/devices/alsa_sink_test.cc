// The ALSA output against ALSA's null PCM (no sound card needed): it opens,
// reports its latency (adaptive or fixed), never runs ahead of real time
// (in mono and in stereo),
// stops at once, and a PCM that does not exist is refused by name.
#include "core/system/clock_waiter.h"
#include "devices/paced_sink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "core/sound/latency_plan.h"
#include "core/sound/tone_sequencer.h"
#include "core/system/errors.h"
#include "devices/monotonic_clock.h"

namespace {

using namespace std::chrono_literals;
using cwsuite::Ticks;

class AlsaSinkTest : public ::testing::Test {
 protected:
  cwsuite::MonotonicClock clock;
  cwsuite::ClockWaiter waiter{clock};
  cwsuite::NoticeLog notices;
};

// In stereo too: the PCM opened in two channels, the frames counted as
// frames.
TEST_F(AlsaSinkTest, NullPcmPlaysTheTimelineAtRealTimeWithASteadyLatency) {
  for (const bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    const cwsuite::TimePoint epoch = clock.now();
    long written = 0;
    {
      cwsuite::SoundStyle style;
      style.stereo = stereo;
      auto sink = cwsuite::openAlsaSink("null", clock, epoch, notices, style);
      EXPECT_EQ(sink->latency(), cwsuite::LatencyPlan::kAdaptiveShortest);
      cwsuite::ToneSequencer seq(clock, waiter, *sink, nullptr, epoch);
      for (int i = 0; i < 4; ++i) {
        seq.request(600, Ticks(0.546f), true);
        seq.request(cwsuite::kSilenceHertz, Ticks(0.546f));
      }
      seq.drain();
      // drain() waits on the clock for the end to be heard; a render thread
      // held up on a loaded machine (seen under TSan: 22 ms behind the end)
      // writes it a little later. How closely it keeps up with the wall
      // clock is a figure of the machine's load, not a fault: the test waits
      // for the whole timeline to be written (at most 5 s).
      const double end =
          std::floor(std::chrono::duration<double>(seq.end()).count() * 48000) - 1;
      cwsuite::SoundCounters stats = sink->stats();
      const cwsuite::TimePoint limit = clock.now() + 5s;
      while (static_cast<double>(stats.framesWritten) < end && clock.now() < limit) {
        clock.sleepUntil(clock.now() + 5ms);
        stats = sink->stats();
      }
      // The thread goes on writing silence: the clock is read after the
      // counters, for a bound that holds however late this thread reads them.
      const double elapsed =
          std::chrono::duration<double>(clock.now() - epoch).count();
      written = stats.framesWritten;
      // The null PCM takes samples as fast as given: the thread must hold
      // back to real time, plus the steady fill, behind it by the render lag.
      EXPECT_LE(static_cast<double>(written), (elapsed + 0.020) * 48000 + 1);
      EXPECT_GE(static_cast<double>(written), end);
      EXPECT_FALSE(stats.failed);
      EXPECT_FALSE(stats.paced);
      EXPECT_EQ(stats.underruns, 0);
    }
    EXPECT_GT(written, 0);
    EXPECT_EQ(notices.text(), "");
  }
}

TEST_F(AlsaSinkTest, AFixedLatencyIsTheOneReportedAndHeldForTheLay) {
  const cwsuite::TimePoint epoch = clock.now();
  auto sink = cwsuite::openAlsaSink("null", clock, epoch, notices, {}, 40ms);
  EXPECT_EQ(sink->latency(), 40ms);
  EXPECT_EQ(sink->latencyForLay(), 40ms);
  cwsuite::ToneSequencer seq(clock, waiter, *sink, nullptr, epoch);
  seq.request(600, Ticks(0.2f), true);
  seq.drain();
  clock.sleepUntil(clock.now() + 20ms);
  const cwsuite::SoundCounters stats = sink->stats();
  // The null PCM keeps no time: nothing is skipped or moved for it.
  EXPECT_EQ(stats.framesSkipped, 0);
  EXPECT_EQ(stats.latencyChanges, 0);
  EXPECT_EQ(sink->latency(), 40ms);
  // Written up to now less the lag, plus the fill of a 40 ms latency.
  const double elapsed =
      std::chrono::duration<double>(clock.now() - epoch).count();
  EXPECT_LE(static_cast<double>(stats.framesWritten),
            (elapsed + 0.040) * 48000 + 1);
}

TEST_F(AlsaSinkTest, AStopEndsTheSoundAndTheOutputGoesOn) {
  const cwsuite::TimePoint epoch = clock.now();
  auto sink = cwsuite::openAlsaSink("null", clock, epoch, notices);
  cwsuite::ToneSequencer seq(clock, waiter, *sink, nullptr, epoch);
  seq.request(600, Ticks(1000));
  // The stop of Ctrl-Break and of the keyer's side tone.
  seq.request(cwsuite::kSilenceHertz, Ticks(0));
  // A new sound starts now, not after the long one.
  const cwsuite::TimePoint before = clock.now();
  seq.request(600, Ticks(0.5f));
  seq.request(600, Ticks(0.5f));
  EXPECT_LT(clock.now() - before, 1s);
  seq.drain();
  EXPECT_FALSE(sink->stats().failed);
}

TEST_F(AlsaSinkTest, APcmThatDoesNotExistIsRefusedByName) {
  try {
    auto sink = cwsuite::openAlsaSink("no_such_pcm_here", clock, clock.now(), notices);
    FAIL() << "opened";
  } catch (const cwsuite::DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_pcm_here"), std::string::npos)
        << e.what();
  }
}

}  // namespace
