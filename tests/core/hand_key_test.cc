/*
 * Drives a HandKey with scripted contacts on a manual clock and reads back what reached its
 * outputs: the keying line, the scheduler of the heard line, and the tone. The contacts are
 * scripted first; serveUntil then moves the clock through them, and the recorders write each edge
 * as milliseconds from the start with d for down and u for up. Either the line is keyed at once,
 * or it is left alone and the edges are scheduled for when the tone is heard.
 */
#include "core/paddle/hand_key.h"
#include "tests/support/letters_and_digits.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_sound.h"
#include "tests/support/scripted_contact_input.h"
#include "platform/key_edge_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

// The line's writes, each with the time it was made, in ms from the start.
class RecordingLine final : public KeyingLine {
 public:
  explicit RecordingLine(const Clock& clock) : clock_(clock), start_(clock.now()) {}
  std::uint16_t readLineControl() override { return 0; }
  // Just the break bit counts, and a write that leaves it as it was is not recorded, so the text
  // holds real edges and not the number of writes.
  void writeLineControl(std::uint16_t value) override {
    const bool on = (value & kBreakBit) != 0;
    if (on == on_) return;
    on_ = on;
    text += (text.empty() ? "" : " ") +
            std::to_string(std::chrono::duration_cast<milliseconds>(clock_.now() - start_).count()) +
            (on ? "d" : "u");
  }
  std::string text;

 private:
  const Clock& clock_;
  TimePoint start_;
  bool on_ = false;
};

// Counts the tone's starts and stops; heard 100 ms after they are asked for.
class CountingTone final : public ToneSound {
 public:
  explicit CountingTone(const Clock& clock) : clock_(clock) {}
  // A duration above zero is a start, anything else a stop.
  void request(int hertz, Ticks duration, bool keyed) override {
    (duration.count() > 0 ? starts : stops) += 1;
    if (duration.count() > 0 && keyed) ++keyedStarts;
    lastHertz = hertz;
    // Ticks hold a fraction, so they are rounded to whole nanoseconds before being added to the
    // clock's time. A stop moves the heard end too, to 100 ms from now.
    heardEnd_ = clock_.now() + std::chrono::round<Nanos>(duration) + milliseconds(100);
  }
  void drain() override {}
  TimePoint heardEnd() const override { return heardEnd_; }
  int starts = 0, stops = 0, keyedStarts = 0, lastHertz = 0;

 private:
  const Clock& clock_;
  TimePoint heardEnd_{};
};

// The heard line's changes, in ms from `start`.
class RecordingScheduler final : public KeyEdgeScheduler {
 public:
  explicit RecordingScheduler(TimePoint start) : start_(start) {}
  // Records the time the edge is meant for, not the time of the call, since edges are handed over
  // ahead. Unlike the line above, it keeps repeats, so an edge scheduled twice would show in the
  // text.
  void schedule(TimePoint at, bool on) override {
    text += (text.empty() ? "" : " ") +
            std::to_string(std::chrono::duration_cast<milliseconds>(at - start_).count()) +
            (on ? "d" : "u");
  }
  void releaseNow() override { ++releases; }
  std::string text;
  int releases = 0;

 private:
  TimePoint start_;
};

class HandKeyTest : public ::testing::Test {
 protected:
  TimePoint at(int ms) { return start_ + milliseconds(ms); }
  // The key works on the fixture's own input, clock, line, tone and scheduler, so it must not
  // outlive the test. Its times are a 60 ms dit, a 180 ms dah and a 60 ms gap.
  HandKey make(KeyerMode mode, bool lineFollowsTone = false) {
    HandKeySettings settings;
    settings.mode = mode;
    settings.times = {milliseconds(60), milliseconds(180), milliseconds(60)};
    settings.lineFollowsTone = lineFollowsTone;
    settings.heardLine = &heard;
    settings.toneHertz = 700;
    return HandKey(input, clock, test_support::lettersAndDigits(), settings, &line,
                   initKeyingLine(line), &tone);
  }

  // Members are initialised in the order declared: the clock must come first because the others
  // take it or its time, and start_ must come before the scheduler.
  ManualClock clock;
  TimePoint start_ = clock.now();
  test_support::ScriptedContactInput input{clock};
  RecordingLine line{clock};
  CountingTone tone{clock};
  RecordingScheduler heard{start_};
};

TEST_F(HandKeyTest, ThePaddleKeysTheLineAtOnceWithTheToneAndIsDecoded) {
  // "AN" squeezed: dit and dah, then dah and dit.
  input.pressAt(at(0), Contact::kDit);
  // Pressed while the dit sounds, the dah waits for the dit's end at 60 and the gap, and runs from
  // 120 to 300.
  input.pressAt(at(10), Contact::kDah);
  input.releaseAt(at(20), Contact::kDit);
  input.releaseAt(at(200), Contact::kDah);
  // 180 ms after the dah ends at 300, which is three dots: a character gap, so the decoder starts
  // a new letter.
  input.pressAt(at(480), Contact::kDah);
  input.pressAt(at(490), Contact::kDit);
  input.releaseAt(at(500), Contact::kDah);
  input.releaseAt(at(680), Contact::kDit);
  HandKey key = make(KeyerMode::kIambicA);
  key.serveUntil(at(2000));
  // The N mirrors the A: dah from 480 to 660, gap, dit from 720 to 780.
  EXPECT_EQ(line.text, "0d 60u 120d 300u 480d 660u 720d 780u");
  EXPECT_EQ(heard.text, "");
  EXPECT_EQ(tone.starts, 4);
  EXPECT_EQ(tone.stops, 4);
  EXPECT_EQ(tone.lastHertz, 700);
  // The line is keyed directly here, so no tone is asked to key it as well.
  EXPECT_EQ(tone.keyedStarts, 0);
  // The space at the end comes from the silence between 780 and 2000, far longer than a word gap
  // of seven dots, 420 ms.
  EXPECT_EQ(key.takeText(), "AN ");
  EXPECT_EQ(clock.now(), at(2000));
}

TEST_F(HandKeyTest, ServingUntilTheFirstKeyDownReturnsThere) {
  input.pressAt(at(500), Contact::kStraight);
  HandKey key = make(KeyerMode::kStraight);
  // With true as second argument, serving ends at the first key-down instead of running on to
  // 5000.
  key.serveUntil(at(5000), true);
  EXPECT_EQ(clock.now(), at(500));
  EXPECT_TRUE(key.keyed());
}

TEST_F(HandKeyTest, WithTheLineFollowingTheToneTheLineIsKeyedAsTheToneIsHeard) {
  // Two dits, each shorter than the sound's delay.
  input.pressAt(at(0), Contact::kDit);
  // Let go during the second dit, which runs from 120 to 180 and is still sent whole; no third
  // follows.
  input.releaseAt(at(130), Contact::kDit);
  {
    // The inner block ends the key's life before the last check, as the heard line is released
    // when the key is destroyed.
    HandKey key = make(KeyerMode::kIambicB, true);
    key.serveUntil(at(1000));
    EXPECT_EQ(line.text, "");
    // The dits at 0 and 120 are each moved by the 100 ms delay. The first is over at 60, before
    // its heard press at 100, so the edges cannot be keyed as they happen.
    EXPECT_EQ(heard.text, "100d 160u 220d 280u");
    EXPECT_EQ(tone.starts, 2);
    EXPECT_EQ(tone.keyedStarts, 0);
    EXPECT_EQ(tone.stops, 2);
    EXPECT_EQ(heard.releases, 0);
  }
  // Given up, the heard line is released.
  EXPECT_EQ(heard.releases, 1);
}

// Through the real sequencer, on an output heard 100 ms after a sound's
// place that can take one 40 ms sooner: each side tone is laid that much
// before its press and as long as its mark, and a line that follows the tone
// is keyed where the tone is heard, 60 ms after the press.
TEST(HandKeySideToneTest, TheSideToneIsLaidSoonerAndTheHeardLineFollowsIt) {
  class ClockWaiter final : public Waiter {
   public:
    explicit ClockWaiter(ManualClock& clock) : clock_(clock) {}
    // Waiting moves the manual clock on, so the sequencer runs through its deadlines without real
    // time passing.
    void waitUntil(TimePoint deadline) override { clock_.sleepUntil(deadline); }

   private:
    ManualClock& clock_;
  };
  for (const bool follows : {false, true}) {
    SCOPED_TRACE(follows ? "line follows the tone" : "line at once");
    ManualClock clock;
    const TimePoint start = clock.now();
    ClockWaiter waiter(clock);
    test_support::RecordingSound sound(clock, waiter);
    sound.sink().setLatency(milliseconds(100));
    // Heard 100 ms after its place but laid 40 ms sooner, a tone is heard 60 ms after the press.
    sound.sink().setSoonerBy(milliseconds(40));
    test_support::ScriptedContactInput input{clock};
    RecordingLine line{clock};
    RecordingScheduler heard{start};
    input.pressAt(start + milliseconds(1000), Contact::kStraight);
    input.releaseAt(start + milliseconds(1050), Contact::kStraight);
    input.pressAt(start + milliseconds(1200), Contact::kStraight);
    input.releaseAt(start + milliseconds(1380), Contact::kStraight);
    HandKeySettings settings;
    settings.mode = KeyerMode::kStraight;
    settings.times = {milliseconds(60), milliseconds(180), milliseconds(60)};
    settings.lineFollowsTone = follows;
    settings.heardLine = &heard;
    {
      HandKey key(input, clock, test_support::lettersAndDigits(), settings, &line,
                  initKeyingLine(line), &sound);
      key.serveUntil(start + milliseconds(2000));
    }
    EXPECT_EQ(line.text, follows ? "" : "1000d 1050u 1200d 1380u");
    // Each edge is 60 ms after its contact's: 1000 becomes 1060 and 1380 becomes 1440, so the
    // marks keep their lengths of 50 and 180 ms.
    EXPECT_EQ(heard.text, follows ? "1060d 1110u 1260d 1440u" : "");
    const auto ms = [](double ticks) {
      return std::chrono::duration<double, std::milli>(Ticks(ticks)).count();
    };
    const auto& laid = sound.sounds();
    ASSERT_EQ(laid.size(), 2u);
    // The press at 1000 less 40 gives 960, and the mark's 50 ms bring the end to 1010. The places
    // are the same whether or not the line follows the tone. They are compared nearly because they
    // are converted from fractional ticks.
    EXPECT_NEAR(ms(laid[0].startTicks), 960, 1e-3);
    EXPECT_NEAR(ms(laid[0].endTicks), 1010, 1e-3);
    EXPECT_NEAR(ms(laid[1].startTicks), 1160, 1e-3);
    EXPECT_NEAR(ms(laid[1].endTicks), 1340, 1e-3);
  }
}

TEST_F(HandKeyTest, AContactHeldOverTenSecondsLetsTheLineGo) {
  input.pressAt(at(0), Contact::kStraight);
  input.releaseAt(at(15000), Contact::kStraight);
  input.pressAt(at(16000), Contact::kStraight);
  input.releaseAt(at(16100), Contact::kStraight);
  HandKey key = make(KeyerMode::kStraight);
  key.serveUntil(at(20000));
  // The line goes up at 10000 with the contact still held, the real release at 15000 adds no edge,
  // and the press at 16000 keys again.
  EXPECT_EQ(line.text, "0d 10000u 16000d 16100u");
  const std::vector<std::string> notices = key.takeNotices();
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_NE(notices[0].find("10 s"), std::string::npos);
}

TEST_F(HandKeyTest, AnInputThatGoesLetsTheLineGoOnceAndForGood) {
  input.pressAt(at(0), Contact::kDah);
  input.goneAt(at(100), "unplugged");
  HandKey key = make(KeyerMode::kIambicB);
  key.serveUntil(at(1000));
  // The dah would last until 180; losing the input cuts it off at 100.
  EXPECT_EQ(line.text, "0d 100u");
  EXPECT_TRUE(key.gone());
  EXPECT_EQ(clock.now(), at(100));
  const std::vector<std::string> notices = key.takeNotices();
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_NE(notices[0].find("unplugged"), std::string::npos);
  // Once the input is gone, serving again returns at once: the clock stays at 100 and the notice,
  // already taken, is not repeated.
  key.serveUntil(at(5000));
  EXPECT_EQ(clock.now(), at(100));
  EXPECT_TRUE(key.takeNotices().empty());
}

TEST_F(HandKeyTest, StopCutsAnElementShort) {
  input.pressAt(at(0), Contact::kDah);
  HandKey key = make(KeyerMode::kIambicB);
  key.serveUntil(at(50));
  // The contact is still pressed and the dah has 130 ms to run, yet the line goes up at once and
  // no element is left under way.
  key.stop();
  EXPECT_EQ(line.text, "0d 50u");
  EXPECT_FALSE(key.busy());
}

}  // namespace
}  // namespace cwsuite
