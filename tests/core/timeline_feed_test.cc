// The timeline feed against model devices on the manual clock: a card that
// never rewrites, a server that takes writes ahead and over, one that
// stalls, and a server whose answers run early by up to a period. Tones
// are laid as the sequencer lays them (each at its start, the latency asked
// for first), the passes come as the paced sink runs them, and every tone
// must be heard latency() after its place on the timeline.
#include "core/sound/timeline_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/sound/server_stream_plan.h"
#include "core/sound/stall_jump.h"
#include "tests/support/manual_clock.h"
#include "tests/support/model_pcm_stream.h"

namespace {

using namespace std::chrono_literals;
using cwsuite::ModelPcmStream;
using cwsuite::Nanos;
using cwsuite::TimePoint;
using Kind = ModelPcmStream::Kind;

// The tones' edges: the first sample heard of a tone is half the rise before
// its nominal start.
constexpr double kRise = 0.002;
constexpr Nanos kHalfRise = 1ms;
constexpr Nanos kToneEvery = 120ms;
constexpr Nanos kToneLength = 48ms;

double ms(Nanos d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Heard {
  std::vector<Nanos> errors;  // heard onset against place + latency
  cwsuite::SoundCounters counters;
  int dryRuns = 0;
  int lateRewrites = 0;
  bool allHeard = false;
  Nanos endLatency{0};
  // In stereo: each run of sound heard, its energy in the left and the
  // right ear.
  std::vector<std::pair<double, double>> runs;
};

// Runs of sound in interleaved left-right samples, split by a millisecond of
// silence in both ears.
std::vector<std::pair<double, double>> runsOf(const std::vector<std::int16_t>& s) {
  std::vector<std::pair<double, double>> runs;
  std::size_t silent = 1'000'000;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    if (s[i] == 0 && s[i + 1] == 0) {
      ++silent;
      continue;
    }
    if (silent >= 48) runs.emplace_back(0.0, 0.0);
    silent = 0;
    runs.back().first += static_cast<double>(s[i]) * s[i];
    runs.back().second += static_cast<double>(s[i + 1]) * s[i + 1];
  }
  return runs;
}

// Starts the feed on `device`, then lays a tone every kToneEvery for
// `seconds` and plays it all out. In stereo the tones alternate between
// 300 Hz and 900 Hz, the ends of the placement by pitch, the device in two
// channels.
// Passes due in [lateFrom, lateFrom + lateFor) after the first tone do not
// come (the render thread held up).
Heard play(const ModelPcmStream::Setup& setup, cwsuite::LatencyPlan plan,
           double seconds, Nanos lateFrom = Nanos(0),
           Nanos lateFor = Nanos(0), bool stereo = false) {
  cwsuite::ManualClock clock;
  ModelPcmStream::Setup wanted = setup;
  if (stereo) {
    wanted.channels = 2;
    wanted.keepPlayed = true;
  }
  ModelPcmStream device(clock, wanted);
  cwsuite::SoundStyle style;
  style.riseSeconds = kRise;
  style.stereo = stereo;
  EXPECT_EQ(cwsuite::TimelineFeed::channelsOf(style), stereo ? 2 : 1);
  const TimePoint epoch = clock.now();
  cwsuite::TimelineFeed feed(clock, epoch, device, plan, style);
  feed.startFill();
  while (!feed.startPass()) device.waitStarting(clock.now() + 1ms);
  feed.begin();
  const bool rewrites = device.rewrites();
  const Nanos passEvery = rewrites ? cwsuite::kServerPass : feed.period();
  TimePoint nextPass = clock.now();
  const TimePoint firstTone = clock.now() + 100ms;
  const TimePoint last = firstTone + std::chrono::duration_cast<Nanos>(
                                         std::chrono::duration<double>(seconds));
  std::vector<TimePoint> due;  // when each tone should be heard
  TimePoint nextTone = firstTone;
  for (;;) {
    const bool laying = nextTone <= last;
    const TimePoint next =
        laying ? std::min(nextPass, nextTone) : nextPass;
    if (!laying && next > last + 300ms) break;
    clock.sleepUntil(next);
    if (laying && clock.now() == nextTone) {
      const Nanos latency = feed.latencyForLay();
      cwsuite::LaidSound sound;
      sound.start = std::chrono::duration_cast<cwsuite::Ticks>(nextTone - epoch);
      sound.end = std::chrono::duration_cast<cwsuite::Ticks>(nextTone - epoch +
                                                          kToneLength);
      sound.hertz = stereo ? (due.size() % 2 == 0 ? 300 : 900) : 700;
      sound.audible = true;
      sound.keyed = true;
      due.push_back(nextTone + latency);
      nextTone += kToneEvery;
      // A sound that changes what is written wakes the render thread.
      if (feed.lay(sound) && nextPass <= clock.now() + passEvery) {
        device.prepare();
        feed.pass();
        nextPass = clock.now() + passEvery;
        device.finish(nextPass);
      }
      continue;
    }
    device.prepare();
    if (clock.now() >= firstTone + lateFrom &&
        clock.now() < firstTone + lateFrom + lateFor) {
      nextPass = firstTone + lateFrom + lateFor;
      continue;
    }
    feed.pass();
    nextPass = clock.now() + passEvery;
    device.finish(nextPass);
  }
  device.catchUp();
  Heard heard;
  heard.counters = feed.counters();
  heard.dryRuns = device.dryRuns();
  heard.lateRewrites = device.lateRewrites();
  heard.endLatency = feed.latencyForLay();
  if (stereo) heard.runs = runsOf(device.played());

  const std::vector<TimePoint>& onsets = device.onsets();
  heard.allHeard = onsets.size() == due.size();
  for (std::size_t i = 0; i < std::min(onsets.size(), due.size()); ++i) {
    heard.errors.push_back(onsets[i] + kHalfRise - due[i]);
  }

  return heard;
}

// The largest error of the tones from `from` on.
Nanos worstFrom(const Heard& heard, std::size_t from) {
  Nanos worst{0};
  for (std::size_t i = from; i < heard.errors.size(); ++i) {
    worst = std::max(worst, std::chrono::abs(heard.errors[i]));
  }
  return worst;
}

ModelPcmStream::Setup card() {
  ModelPcmStream::Setup s;
  s.kind = Kind::kCard;
  s.bufferFrames = 3840;  // 80 ms
  s.startFrames = cwsuite::samplesIn(
      cwsuite::LatencyPlan::fillOf(cwsuite::LatencyPlan::kAdaptiveShortest),
      cwsuite::kSampleRate);
  s.outputDelay = 1ms;
  return s;
}

ModelPcmStream::Setup server(Kind kind) {
  ModelPcmStream::Setup s;
  s.kind = kind;
  s.bufferFrames = 9600;  // 200 ms
  s.startFrames = 144;    // a quarter of the fill
  s.outputDelay = 3ms;
  s.period = 1024 * 1'000'000'000LL / 48000 * 1ns;  // PipeWire's graph
  return s;
}

TEST(TimelineFeedTest, EveryToneIsHeardOnItsPlaceOnEachModelDevice) {
  struct Case {
    const char* name;
    ModelPcmStream::Setup setup;
    cwsuite::LatencyPlan plan;
  };
  const cwsuite::LatencyPlan server15(Nanos(0), cwsuite::kServerStreamShortest);
  const Case cases[] = {
      {"card, adaptive", card(), cwsuite::LatencyPlan()},
      {"card, fixed 40 ms", card(), cwsuite::LatencyPlan(40ms)},
      {"server", server(Kind::kServer), server15},
      {"server, fixed 30 ms", server(Kind::kServer), cwsuite::LatencyPlan(30ms)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = play(c.setup, c.plan, 4);
    ASSERT_TRUE(heard.allHeard);
    EXPECT_EQ(heard.dryRuns, 0);
    EXPECT_EQ(heard.lateRewrites, 0);
    EXPECT_EQ(heard.counters.underruns, 0);
    EXPECT_EQ(heard.counters.framesSkipped, 0);
    EXPECT_EQ(heard.counters.framesAdded, 0);
    EXPECT_EQ(heard.counters.framesDropped, 0);
    EXPECT_EQ(heard.counters.latencyChanges, 0);
    EXPECT_LE(worstFrom(heard, 0), 100us)
        << "worst " << ms(worstFrom(heard, 0)) << " ms";
    // A server's queue is written again for each tone laid into it.
    EXPECT_EQ(heard.counters.replaced > 0, c.setup.kind != Kind::kCard);
  }
}

// In stereo the frames are two samples each: the tones are heard on their
// places as in mono, nothing skipped or added, and each in its own ear.
TEST(TimelineFeedTest, StereoTonesAreHeardOnTheirPlacesEachInItsEar) {
  struct Case {
    const char* name;
    ModelPcmStream::Setup setup;
    cwsuite::LatencyPlan plan;
  };
  const Case cases[] = {
      {"card", card(), cwsuite::LatencyPlan()},
      {"server", server(Kind::kServer),
       cwsuite::LatencyPlan(Nanos(0), cwsuite::kServerStreamShortest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = play(c.setup, c.plan, 3, Nanos(0), Nanos(0), true);
    ASSERT_TRUE(heard.allHeard);
    EXPECT_EQ(heard.lateRewrites, 0);
    EXPECT_EQ(heard.counters.underruns, 0);
    EXPECT_EQ(heard.counters.framesSkipped, 0);
    EXPECT_LE(worstFrom(heard, 0), 100us)
        << "worst " << ms(worstFrom(heard, 0)) << " ms";
    ASSERT_EQ(heard.runs.size(), heard.errors.size());
    for (std::size_t i = 0; i < heard.runs.size(); ++i) {
      SCOPED_TRACE(i);
      const auto [left, right] = heard.runs[i];
      // 300 Hz wholly left, 900 Hz wholly right.
      EXPECT_GT(i % 2 == 0 ? left : right, 1e6);
      EXPECT_EQ(i % 2 == 0 ? right : left, 0.0);
    }
  }
}

// Each answer early by up to a period: the latest of the last answers is
// followed, so the heard time is never taken for a stall (nothing skipped
// or added at once), stays within a period, and is drawn in by the drift
// correction, never away.
TEST(TimelineFeedTest, AServerWhoseAnswersRunEarlyIsFollowedWithinAPeriod) {
  const ModelPcmStream::Setup early = server(Kind::kEarlyServer);
  const Heard heard =
      play(early, cwsuite::LatencyPlan(Nanos(0), cwsuite::kServerStreamShortest), 6);
  ASSERT_TRUE(heard.allHeard);
  EXPECT_EQ(heard.dryRuns, 0);
  EXPECT_EQ(heard.lateRewrites, 0);
  EXPECT_EQ(heard.counters.framesSkipped, 0);
  EXPECT_LT(worstFrom(heard, 0), early.period / 2)
      << "worst " << ms(worstFrom(heard, 0)) << " ms";
  for (std::size_t i = 1; i < heard.errors.size(); ++i) {
    EXPECT_LE(std::chrono::abs(heard.errors[i]),
              std::chrono::abs(heard.errors[0]))
        << "tone " << i;
  }
  EXPECT_LT(std::chrono::abs(heard.errors.back()),
            std::chrono::abs(heard.errors.front()) / 2);
}

// A device that stops taking frames for 40 ms holds them beyond its fill:
// all but less than the stall rule's threshold is skipped at once, the rest
// drawn in by the drift correction; the tones before it are untouched.
TEST(TimelineFeedTest, AStallIsMadeGoodAtOnceByFramesSkipped) {
  struct Case {
    const char* name;
    ModelPcmStream::Setup setup;
    cwsuite::LatencyPlan plan;
  };
  ModelPcmStream::Setup stallingCard = card();
  ModelPcmStream::Setup stallingServer = server(Kind::kServer);
  for (ModelPcmStream::Setup* s : {&stallingCard, &stallingServer}) {
    s->stallAt = 2s;
    s->stallFor = 40ms;
  }
  const Case cases[] = {
      {"card", stallingCard, cwsuite::LatencyPlan()},
      {"server", stallingServer,
       cwsuite::LatencyPlan(Nanos(0), cwsuite::kServerStreamShortest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = play(c.setup, c.plan, 6);
    ASSERT_TRUE(heard.allHeard);
    EXPECT_EQ(heard.lateRewrites, 0);
    const double stallFrames = 40 * 48;
    EXPECT_GE(static_cast<double>(heard.counters.framesSkipped),
              0.75 * stallFrames);
    EXPECT_LE(static_cast<double>(heard.counters.framesSkipped), stallFrames);
    // The stall comes at the 14th tone (the device started 250 ms before the
    // first of them).
    for (std::size_t i = 0; i < 13; ++i) {
      EXPECT_LE(std::chrono::abs(heard.errors[i]), 100us) << "tone " << i;
    }
    EXPECT_LE(worstFrom(heard, 16), cwsuite::kStallJump)
        << "worst " << ms(worstFrom(heard, 16)) << " ms";
    EXPECT_LE(std::chrono::abs(heard.errors.back()), 3ms)
        << ms(heard.errors.back());
    for (std::size_t i = 17; i < heard.errors.size(); ++i) {
      EXPECT_LE(std::chrono::abs(heard.errors[i]),
                std::chrono::abs(heard.errors[i - 1]) + 20us)
          << "tone " << i;
    }
  }
}

// Passes that do not come for longer than what is queued: the device runs
// dry once, the latency grows by a step (changed in a silence), and every
// tone laid after that is heard at the new one, but for the few
// milliseconds the refill left, drawn in by the drift correction.
// A hand key's side tone, laid as the sequencer lays it: soonerBy() before
// now on the timeline, the pass it wakes coming as late as kWakeRoom after.
// On a server it is heard in full where it lies (its rise not cut short),
// past the sink's part and the write's way, well before the latency; on a
// card, which keeps what it wrote, nothing is laid sooner. The presses fall
// at every phase of the server's passes.
TEST(TimelineFeedTest, ASoundLaidSoonerIsHeardInFullBeforeTheLatency) {
  struct Case {
    const char* name;
    ModelPcmStream::Setup setup;
    cwsuite::LatencyPlan plan;
  };
  const Case cases[] = {
      {"server", server(Kind::kServer),
       cwsuite::LatencyPlan(Nanos(0), cwsuite::kServerStreamShortest)},
      {"card", card(), cwsuite::LatencyPlan()},
  };
  constexpr int kPresses = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwsuite::ManualClock clock;
    ModelPcmStream device(clock, c.setup);
    cwsuite::SoundStyle style;
    style.riseSeconds = kRise;
    const TimePoint epoch = clock.now();
    cwsuite::TimelineFeed feed(clock, epoch, device, c.plan, style);
    feed.startFill();
    while (!feed.startPass()) device.waitStarting(clock.now() + 1ms);
    feed.begin();
    const bool rewrites = device.rewrites();
    const Nanos passEvery = rewrites ? cwsuite::kServerPass : feed.period();
    TimePoint nextPass = clock.now();
    TimePoint nextPress = clock.now() + 100ms;
    std::vector<TimePoint> pressed, due;
    std::vector<Nanos> soonerBy;
    while (pressed.size() < kPresses || clock.now() < pressed.back() + 300ms) {
      const bool pressing = pressed.size() < kPresses;
      clock.sleepUntil(pressing ? std::min(nextPass, nextPress) : nextPass);
      if (pressing && clock.now() == nextPress) {
        const Nanos latency = feed.latencyForLay();
        const Nanos sooner = feed.soonerBy();
        const TimePoint place = clock.now() - sooner;
        cwsuite::LaidSound sound;
        sound.start = std::chrono::duration_cast<cwsuite::Ticks>(place - epoch);
        sound.end = std::chrono::duration_cast<cwsuite::Ticks>(place - epoch + kToneLength);
        sound.hertz = 700;
        sound.audible = true;
        pressed.push_back(clock.now());
        due.push_back(place + latency);
        soonerBy.push_back(sooner);
        if (feed.lay(sound)) nextPass = std::min(nextPass, clock.now() + cwsuite::TimelineFeed::kWakeRoom);
        // 7 ms on the pass schedule each time round.
        nextPress += kToneEvery + 7ms;
        continue;
      }
      device.prepare();
      feed.pass();
      nextPass = clock.now() + passEvery;
      device.finish(nextPass);
    }
    device.catchUp();
    const std::vector<TimePoint>& onsets = device.onsets();
    ASSERT_EQ(onsets.size(), due.size());
    EXPECT_EQ(device.lateRewrites(), 0);
    EXPECT_EQ(device.dryRuns(), 0);
    EXPECT_EQ(feed.counters().underruns, 0);
    const Nanos latency = feed.latencyForLay();
    for (std::size_t i = 0; i < due.size(); ++i) {
      SCOPED_TRACE(i);
      // Heard where it lies, its rise whole.
      EXPECT_LE(std::chrono::abs(onsets[i] + kHalfRise - due[i]), 100us)
          << ms(onsets[i] + kHalfRise - due[i]) << " ms";
      const Nanos heardAfter = due[i] - pressed[i];
      if (rewrites) {
        EXPECT_GT(soonerBy[i], 0ms);
        EXPECT_LE(heardAfter, c.setup.outputDelay + cwsuite::TimelineFeed::kReplaceMargin +
                                  cwsuite::TimelineFeed::kWakeRoom + kHalfRise + 100us)
            << ms(heardAfter) << " ms";
        EXPECT_LT(heardAfter, latency - 5ms);
      } else {
        EXPECT_EQ(soonerBy[i], 0ms);
        EXPECT_EQ(heardAfter, latency);
      }
    }
  }
}

TEST(TimelineFeedTest, ADeviceThatRunsDryGetsALongerLatency) {
  struct Case {
    const char* name;
    ModelPcmStream::Setup setup;
    cwsuite::LatencyPlan plan;
    Nanos lateFor;
  };
  const Case cases[] = {
      {"card", card(), cwsuite::LatencyPlan(), 40ms},
      {"server", server(Kind::kServer),
       cwsuite::LatencyPlan(Nanos(0), cwsuite::kServerStreamShortest), 130ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = play(c.setup, c.plan, 3, 1010ms, c.lateFor);
    ASSERT_TRUE(heard.allHeard);
    EXPECT_EQ(heard.dryRuns, 1);
    EXPECT_EQ(heard.lateRewrites, 0);
    EXPECT_EQ(heard.counters.underruns, 1);
    EXPECT_EQ(heard.counters.latencyChanges, 1);
    EXPECT_EQ(heard.endLatency, c.plan.wanted() + cwsuite::LatencyPlan::kGrowth);
    EXPECT_LE(worstFrom(heard, 10), 5ms)
        << "worst " << ms(worstFrom(heard, 10)) << " ms";
    EXPECT_LE(std::chrono::abs(heard.errors.back()), 1ms)
        << ms(heard.errors.back());
  }
}

}  // namespace
