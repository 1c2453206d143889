// The timeline of requests on a manual clock: waiting one sound ahead,
// zero-length stops, silences, out-of-range frequencies and the key line.
#include "core/sound/tone_sequencer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/manual_clock.h"
#include "tests/support/recording_sound.h"
#include "platform/key_edge_scheduler.h"

namespace {

using cwsuite::Ticks;

// Notes every wait the sequencer makes, then lets the manual clock jump.
class WatchingWaiter final : public cwsuite::Waiter {
 public:
  explicit WatchingWaiter(cwsuite::ManualClock& clock) : clock_(clock) {}
  void waitUntil(cwsuite::TimePoint deadline) override {
    waits.push_back(deadline);
    clock_.sleepUntil(deadline);
  }
  std::vector<cwsuite::TimePoint> waits;

 private:
  cwsuite::ManualClock& clock_;
};

class ToneSequencerTest : public ::testing::Test {
 protected:
  double ticksNow() const { return Ticks(clock.now() - start).count(); }
  void advanceTicks(double ticks) {
    clock.advance(std::chrono::round<cwsuite::Nanos>(Ticks(ticks)));
  }

  cwsuite::ManualClock clock;
  cwsuite::TimePoint start = clock.now();
  WatchingWaiter waiter{clock};
  test_support::RecordingSound sound{clock, waiter};
};

TEST_F(ToneSequencerTest, FirstRequestReturnsAtOnceAndTheNextWaitsForItsEnd) {
  sound.request(600, Ticks(1.092f), true);
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_DOUBLE_EQ(ticksNow(), 0);
  sound.request(cwsuite::kSilenceHertz, Ticks(1.092f));
  // The second request returns when the first sound ends, as its own starts.
  ASSERT_EQ(waiter.waits.size(), 1u);
  EXPECT_NEAR(ticksNow(), 1.092, 1e-6);
  const auto& s = sound.sounds();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].startTicks, s[0].endTicks);
  EXPECT_TRUE(s[0].audible);
  EXPECT_FALSE(s[1].audible);
  EXPECT_FALSE(s[1].keyed);
}

TEST_F(ToneSequencerTest, ThousandsOfElementsAbutExactlyWithoutDrift) {
  // 20 wpm elements; every start is the end before it, the sum exact in
  // doubles.
  double expectedEnd = 0;
  for (int i = 0; i < 10000; ++i) {
    const float d = (i % 3 == 0) ? 3.276f : 1.092f;
    sound.request(i % 2 ? cwsuite::kSilenceHertz : 600, Ticks(d), i % 2 == 0);
    expectedEnd += d;
  }
  const auto& s = sound.sounds();
  for (std::size_t i = 1; i < s.size(); ++i) {
    ASSERT_EQ(s[i].startTicks, s[i - 1].endTicks) << i;
  }
  EXPECT_NEAR(s.back().endTicks, expectedEnd, 1e-6);
  sound.drain();
  EXPECT_NEAR(ticksNow(), expectedEnd, 1e-6);
}

TEST_F(ToneSequencerTest, ALateCallerStartsNowAndTheGapIsSilence) {
  sound.request(600, Ticks(2));
  advanceTicks(5);
  // The first sound ended at tick 2 and the clock is at 5, so nothing is left to wait for and the
  // new sound starts at 5, not 2.
  sound.request(600, Ticks(1));
  EXPECT_EQ(waiter.waits.size(), 0u);
  ASSERT_EQ(sound.sounds().size(), 2u);
  EXPECT_NEAR(sound.sounds()[1].startTicks, 5, 1e-6);
}

TEST_F(ToneSequencerTest, WorkBetweenRequestsCostsNoTimeWhileASoundPlays) {
  sound.request(600, Ticks(4));
  advanceTicks(3);  // the caller echoes and looks up meanwhile
  sound.request(600, Ticks(1));
  // A start is the previous end in tick arithmetic, which allows 1e-12; ticksNow goes through
  // nanoseconds and needs 1e-6.
  EXPECT_NEAR(sound.sounds()[1].startTicks, 4, 1e-12);
  EXPECT_NEAR(ticksNow(), 4, 1e-6);
}

TEST_F(ToneSequencerTest, ZeroDurationStopsAtOnceWithoutWaiting) {
  sound.request(600, Ticks(100));
  advanceTicks(10);
  sound.request(600, Ticks(0));
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_EQ(sound.sink().cuts(), 1);
  // The stop shortens the sound already recorded, from 100 ticks to 10, and adds no entry of its
  // own.
  ASSERT_EQ(sound.sounds().size(), 1u);
  EXPECT_NEAR(sound.sounds()[0].endTicks, 10, 1e-6);
  // The next sound starts now, not at the old end.
  sound.request(600, Ticks(1));
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_NEAR(sound.sounds()[1].startTicks, 10, 1e-6);
  sound.drain();
  EXPECT_NEAR(ticksNow(), 11, 1e-6);
}

TEST_F(ToneSequencerTest, NegativeOrUndefinedDurationsStopLikeZero) {
  // NaN compares false with every number, so a plain test for a duration at or below zero would
  // miss it.
  for (float d : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(d);
    sound.request(600, Ticks(50));
    sound.request(600, Ticks(d));
    EXPECT_NEAR(sound.sounds().back().endTicks, ticksNow(), 1e-6);
  }
  EXPECT_EQ(sound.sounds().size(), 2u);
}

TEST_F(ToneSequencerTest,
       FrequenciesTheOutputCannotCarryAreSilencesOfFullLength) {
  sound.sink().setHighestHertz(21600);
  struct Case {
    int hertz;
    bool audible;
  };
  // Both limits are tried from each side: 36 and 37 at the low end, 21600 and 21601 at the highest
  // pitch set above.
  const Case cases[] = {{36, false},    {37, true},     {600, true},
                        {21600, true},  {21601, false}, {32766, false},
                        {32767, false}, {40000, false}, {0, false},
                        {-600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hertz);
    // The end of the timeline so far. Each case adds 2 ticks even when silent, so the second
    // starts at 2 and the tenth at 18.
    const double before = sound.sequencer().end().count();
    sound.request(c.hertz, Ticks(2), true);
    const auto& last = sound.sounds().back();
    EXPECT_EQ(last.audible, c.audible);
    EXPECT_EQ(last.hertz, c.hertz);
    EXPECT_NEAR(last.endTicks - last.startTicks, 2, 1e-6);
    EXPECT_NEAR(last.startTicks, before, 1e-6);
  }
}

TEST_F(ToneSequencerTest, OverlongRequestsAreShortenedToTheLongestSound) {
  sound.request(600, Ticks(1e9f));
  EXPECT_DOUBLE_EQ(sound.sounds()[0].endTicks, cwsuite::kLongestRequestTicks);
}

TEST_F(ToneSequencerTest, KeyLineFollowsKeyedTonesOnlyShiftedByTheLatency) {
  sound.sink().setLatency(std::chrono::milliseconds(30));
  const double latencyTicks =
      Ticks(std::chrono::milliseconds(30)).count();
  sound.request(600, Ticks(1), true);
  sound.request(cwsuite::kSilenceHertz, Ticks(1));
  sound.request(2000, Ticks(2));  // not an element: never keys
  sound.request(600, Ticks(3), true);
  sound.drain();
  const std::vector<std::pair<double, bool>> expected = {
      {0 + latencyTicks, true},
      {1 + latencyTicks, false},
      {4 + latencyTicks, true},
      {7 + latencyTicks, false}};
  const auto& changes = sound.keyLineChanges();
  ASSERT_EQ(changes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(changes[i].first, expected[i].first, 1e-6);
    EXPECT_EQ(changes[i].second, expected[i].second);
  }
}

TEST_F(ToneSequencerTest, StoppingInsideAKeyedToneReleasesTheLineNow) {
  sound.request(600, Ticks(10), true);
  advanceTicks(4);
  sound.request(600, Ticks(0));
  const auto& changes = sound.keyLineChanges();
  // Still one press and one release: the release due at tick 10 gives way to one at 4 rather than
  // being added to it.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].second);
  EXPECT_NEAR(changes[1].first, 4, 1e-6);
  EXPECT_FALSE(changes[1].second);
  EXPECT_EQ(sound.keyLine().releases(), 1);
}

TEST_F(ToneSequencerTest, StoppingAnUnkeyedToneLeavesTheLineAlone) {
  // The keyer keys its own line and stops its side tone with a zero request.
  sound.request(600, Ticks(1), true);
  advanceTicks(2);
  sound.request(600, Ticks(100));
  advanceTicks(1);
  sound.request(600, Ticks(0));
  EXPECT_EQ(sound.keyLine().releases(), 0);
  // These are the first tone's own edges at ticks 0 and 1; it had ended before the stop at tick 3.
  EXPECT_EQ(sound.keyLineChanges().size(), 2u);
}

// A hand key's side tone laid sooner than the latency, as far as the sink
// allows: never before the sound laid last, never ahead of one still to
// come, and always as long as it was keyed (its stop moved back as far).
TEST(ToneSequencerSoonestTest, ASideToneLaidSoonerKeepsItsOrderAndItsLength) {
  using std::chrono::milliseconds;
  const auto ticksOf = [](cwsuite::Nanos d) { return Ticks(d).count(); };
  struct Case {
    const char* name;
    cwsuite::Nanos soonerBy;
    double before;     // a tone of this many ticks laid at 0 (0: none)
    double pressAt;    // ticks
    double wantStart;  // ticks
  };
  const double eight = ticksOf(milliseconds(8));
  const double three = ticksOf(milliseconds(3));
  const Case cases[] = {
      {"idle, 8 ms sooner", milliseconds(8), 0, 10, 10 - eight},
      {"an output that keeps what it wrote", cwsuite::Nanos(0), 0, 10, 10},
      {"3 ms after a sound", milliseconds(8), 1, 1 + three, 1},
      {"a sound still ahead", milliseconds(8), 20, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwsuite::ManualClock clock;
    const cwsuite::TimePoint start = clock.now();
    WatchingWaiter waiter(clock);
    test_support::RecordingSound sound(clock, waiter);
    sound.sink().setLatency(milliseconds(15));
    sound.sink().setSoonerBy(c.soonerBy);
    if (c.before > 0) sound.request(600, Ticks(c.before));
    clock.sleepUntil(start + std::chrono::round<cwsuite::Nanos>(Ticks(c.pressAt)));
    sound.requestSoonest(700, Ticks(250));
    const cwsuite::TimePoint pressed = clock.now();
    clock.sleepUntil(pressed + milliseconds(60));
    sound.request(700, Ticks(0));
    const auto& laid = sound.sounds();
    ASSERT_EQ(laid.size(), c.before > 0 ? 2u : 1u);
    EXPECT_NEAR(laid.back().startTicks, c.wantStart, 1e-6);
    EXPECT_TRUE(laid.back().audible);
    EXPECT_FALSE(laid.back().keyed);
    // Keyed for 60 ms, sounded for 60 ms.
    EXPECT_NEAR(laid.back().endTicks - laid.back().startTicks, ticksOf(milliseconds(60)), 1e-6);
    if (c.before > 0) {
      EXPECT_NEAR(laid.front().endTicks, c.before, 1e-6);
    }
    // Heard where it ends on the timeline, the latency after.
    EXPECT_EQ(sound.heardEnd(),
              start + std::chrono::round<cwsuite::Nanos>(Ticks(laid.back().endTicks)) +
                  milliseconds(15));
    // What follows is laid as always: now, its stop not moved.
    clock.sleepUntil(clock.now() + milliseconds(100));
    const double later = Ticks(clock.now() - start).count();
    sound.request(600, Ticks(1));
    sound.request(600, Ticks(0));
    EXPECT_NEAR(sound.sounds().back().startTicks, later, 1e-6);
    EXPECT_NEAR(sound.sounds().back().endTicks, later, 1e-6);
  }
}

}  // namespace

namespace {

// The key line thread meets a keyed tone's start on its own deadline: both
// edges are handed to it before the request waits for the sound before.
TEST(ToneSequencerKeyLineTest, KeyedEdgesAreScheduledBeforeTheRequestWaits) {
  cwsuite::ManualClock clock;
  std::size_t changesAtWait = 0;
  test_support::RecordingSound* recorder = nullptr;
  struct SnapshotWaiter final : cwsuite::Waiter {
    cwsuite::ManualClock& clock;
    std::function<void()> onWait;
    SnapshotWaiter(cwsuite::ManualClock& c, std::function<void()> f)
        : clock(c), onWait(std::move(f)) {}
    void waitUntil(cwsuite::TimePoint deadline) override {
      onWait();
      clock.sleepUntil(deadline);
    }
  } waiter(clock, [&] { changesAtWait = recorder->keyLineChanges().size(); });
  test_support::RecordingSound sound(clock, waiter);
  recorder = &sound;
  sound.request(cwsuite::kSilenceHertz, Ticks(2));
  sound.request(600, Ticks(1.092f), true);
  EXPECT_EQ(changesAtWait, 2u);
  ASSERT_EQ(sound.keyLineChanges().size(), 2u);
  EXPECT_NEAR(sound.keyLineChanges()[0].first, 2, 1e-6);
  EXPECT_TRUE(sound.keyLineChanges()[0].second);
}

// An output still starting in the background: silences and an unkeyed
// tone (a keyer's side tone) are laid at once, a keyed tone waits until
// the output is ready and is laid from then, its key line keyed where it
// is heard, in full.
TEST(ToneSequencerKeyLineTest, AnAudibleToneWaitsForAStartingOutput) {
  using namespace std::chrono_literals;
  cwsuite::ManualClock clock;
  const cwsuite::TimePoint origin = clock.now();
  struct StartingSink final : cwsuite::SoundSink {
    cwsuite::ManualClock& clock;
    cwsuite::TimePoint readyAt;
    std::vector<cwsuite::LaidSound> laid;
    StartingSink(cwsuite::ManualClock& c, cwsuite::TimePoint at)
        : clock(c), readyAt(at) {}
    void lay(const cwsuite::LaidSound& s) override { laid.push_back(s); }
    void cut(Ticks) override {}
    cwsuite::Nanos latency() const override { return 15ms; }
    bool ready() const override { return clock.now() >= readyAt; }
  } sink(clock, origin + 250ms);
  WatchingWaiter waiter(clock);
  test_support::RecordingKeyEdgeScheduler keyLine(clock, origin);
  cwsuite::ToneSequencer seq(clock, waiter, sink, &keyLine, origin);
  seq.request(cwsuite::kSilenceHertz, Ticks(0));
  seq.request(cwsuite::kSilenceHertz, Ticks(0.05f));
  clock.advance(100ms);
  seq.request(700, Ticks(0.05f));
  EXPECT_EQ(clock.now(), origin + 100ms);
  EXPECT_TRUE(waiter.waits.empty());
  ASSERT_EQ(sink.laid.size(), 2u);
  EXPECT_TRUE(keyLine.changes().empty());
  seq.request(600, Ticks(1.092f), true);
  // Waited on the clock (the screen is not brought up to date before the
  // tone is laid), in short steps until ready, never past it by more than
  // one.
  EXPECT_TRUE(waiter.waits.empty());
  EXPECT_GE(clock.now(), origin + 250ms);
  EXPECT_LT(clock.now(), origin + 255ms);
  ASSERT_EQ(sink.laid.size(), 3u);
  const cwsuite::LaidSound& tone = sink.laid[2];
  const Ticks startedAt =
      std::chrono::duration_cast<Ticks>(clock.now() - origin);
  EXPECT_NEAR(tone.start.count(), startedAt.count(), 1e-6);
  EXPECT_NEAR((tone.end - tone.start).count(), 1.092, 1e-6);
  // The key line follows the tone as heard: from its start plus the latency.
  ASSERT_EQ(keyLine.changes().size(), 2u);
  const double latencyTicks = Ticks(15ms).count();
  EXPECT_NEAR(keyLine.changes()[0].first, tone.start.count() + latencyTicks,
              1e-6);
  EXPECT_NEAR(keyLine.changes()[1].first, tone.end.count() + latencyTicks,
              1e-6);
}

}  // namespace
