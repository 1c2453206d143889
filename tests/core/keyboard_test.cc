/*
 * Runs a Keyboard on a manual clock and a scripted input, so keys, breaks and the end of input
 * come at exact times. A key without a trap goes to the reader through poll(), pollWait() or
 * waitKey(); an armed key only sets a mark when it is read, and its routine runs at a later
 * stepBoundary(). That is why many tests type, then poll(), then call stepBoundary(): without the
 * read there is no mark to act on. The other tests settle when routines may nest and how waits
 * end.
 */
#include "core/console/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_key_input.h"

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

const PcKey kUp = scanKey(scan::kUp);
const PcKey kDown = scanKey(scan::kDown);
const PcKey kLeft = scanKey(scan::kLeft);
const PcKey kRight = scanKey(scan::kRight);
const PcKey kF9 = scanKey(scan::kF9);

class KeyboardTest : public ::testing::Test {
 protected:
  // Counted from the start of the test, not from now: at(10) stays the same moment however far the
  // clock has moved.
  TimePoint at(int ms) const { return start_ + milliseconds(ms); }
  // Arms `key` with a routine that only logs its name.
  void armLogging(const PcKey& key, const std::string& name) {
    // name is captured by value because the routine runs after this call has returned.
    keyboard_.armTrap(key, [this, name] { log_.push_back(name); });
  }
  // The pause's key wait: step boundaries and polls until a key comes.
  PcKey pauseWait() {
    // Lets other routines run inside the routine that is waiting here; without it they would be
    // held until that routine ended.
    Keyboard::AllowNestedTraps nested(keyboard_);
    for (;;) {
      keyboard_.stepBoundary();
      // An empty key leads back to the boundary, where a trapped key read meanwhile gets its
      // routine.
      PcKey key = keyboard_.pollWait();
      if (!key.empty()) return key;
    }
  }

  // Members are built in the order of declaration, so the clock has to stay ahead of the three
  // that are made from it.
  ManualClock clock_;
  const TimePoint start_ = clock_.now();
  test_support::ScriptedKeyInput input_{clock_};
  Keyboard keyboard_{clock_, input_};
  std::vector<std::string> log_;
};

TEST_F(KeyboardTest, TrappedKeyNeverReachesPollOrWaitKey) {
  armLogging(kUp, "up");
  input_.type("a");
  input_.type(kUp);
  input_.type("b");
  EXPECT_EQ(keyboard_.poll(), "a");
  // One poll() reads past the arrow to the next ordinary key, so an empty result does mean that no
  // key is left.
  EXPECT_EQ(keyboard_.poll(), "b");
  EXPECT_EQ(keyboard_.poll(), "");
  input_.at(at(10), kUp);
  input_.at(at(20), "c");
  EXPECT_EQ(keyboard_.waitKey(), "c");
  // The arrow is not lost either: its mark waits for the next boundary.
  keyboard_.stepBoundary();
  EXPECT_EQ(log_, std::vector<std::string>{"up"});
}

TEST_F(KeyboardTest, UntrappedCursorKeysReachTheReaderAsTwoCharacters) {
  armLogging(kUp, "up");
  input_.type(kDown);
  input_.type(scanKey(scan::kF1));
  // Both characters come from one poll(), not the zero byte first and the scan code after it.
  EXPECT_EQ(keyboard_.poll(), kDown);
  EXPECT_EQ(keyboard_.poll(), scanKey(scan::kF1));
}

TEST_F(KeyboardTest, SeveralPressesBeforeTheRoutineRunsCountAsOne) {
  armLogging(kUp, "up");
  for (int i = 0; i < 4; ++i) input_.type(kUp);
  keyboard_.poll();
  keyboard_.stepBoundary();
  // The first boundary used up the mark, so this one runs nothing.
  keyboard_.stepBoundary();
  EXPECT_EQ(log_.size(), 1u);
  // A press after the routine ran sets the mark afresh.
  input_.type(kUp);
  keyboard_.poll();
  keyboard_.stepBoundary();
  EXPECT_EQ(log_.size(), 2u);
}

TEST_F(KeyboardTest, RoutinesOfSeveralKeysRunInTheOrderOfTheirPresses) {
  armLogging(kUp, "up");
  armLogging(kRight, "right");
  armLogging(kLeft, "left");
  input_.type(kRight);
  input_.type(kUp);
  input_.type(kRight);
  input_.type(kLeft);
  keyboard_.poll();
  keyboard_.stepBoundary();
  // Right was pressed first and third. It keeps the place of its first press and runs once.
  EXPECT_EQ(log_, (std::vector<std::string>{"right", "up", "left"}));
}

TEST_F(KeyboardTest, RoutineNeverRunsInsideItselfButOnceMoreAfterItEnded) {
  // Also not where other routines may nest (the pause's key wait).
  for (bool nestingAllowed : {false, true}) {
    SCOPED_TRACE(nestingAllowed ? "nesting allowed" : "no nesting");
    int depth = 0;
    int maxDepth = 0;
    int runs = 0;
    // Armed anew in each round, since the routine refers to counters that end with the round.
    keyboard_.armTrap(kUp, [&] {
      ++runs;
      maxDepth = std::max(maxDepth, ++depth);
      // Only the first run presses the key again; if each run did, the routine would call for
      // itself without end.
      if (runs == 1) {
        // The optional makes the guard in the second round only, yet keeps it alive past the loop
        // below.
        std::optional<Keyboard::AllowNestedTraps> nested;
        if (nestingAllowed) nested.emplace(keyboard_);
        // Pressed twice while the routine works through its own steps.
        input_.type(kUp);
        input_.type(kUp);
        for (int step = 0; step < 3; ++step) {
          // The first of these boundaries comes before any read and has no mark to see. The second
          // and third do have one and must leave it alone.
          keyboard_.stepBoundary();
          keyboard_.poll();
        }
      }
      --depth;
    });
    input_.type(kUp);
    keyboard_.poll();
    keyboard_.stepBoundary();
    // One run for the first press and one for the two made inside it, both from the single
    // boundary above.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(maxDepth, 1);
  }
}

TEST_F(KeyboardTest, NoOtherRoutineRunsInsideARoutine) {
  armLogging(kDown, "down");
  keyboard_.armTrap(kUp, [&] {
    log_.push_back("up begins");
    input_.type(kDown);
    keyboard_.poll();
    // Down is marked by now, but Up's routine is still running and does not allow nesting, so Down
    // runs after "up ends".
    keyboard_.stepBoundary();
    log_.push_back("up ends");
  });
  input_.type(kUp);
  keyboard_.poll();
  keyboard_.stepBoundary();
  EXPECT_EQ(log_, (std::vector<std::string>{"up begins", "up ends", "down"}));
}

TEST_F(KeyboardTest, ArrowsActDuringThePauseAndF9IsRememberedForANewPause) {
  armLogging(kUp, "up");
  armLogging(kLeft, "left");
  keyboard_.armTrap(kF9, [&] {
    log_.push_back("pause");
    log_.push_back("ended by " + pauseWait());
  });
  // F9 opens the pause and Up acts at 10. The F9 at 20 falls into its own routine and is only
  // marked. Left acts at 30 and x ends the pause at 40; then the mark opens a second pause, where
  // Up acts at 50 and y ends it at 60.
  input_.type(kF9);
  input_.at(at(10), kUp);
  input_.at(at(20), kF9);
  input_.at(at(30), kLeft);
  input_.at(at(40), "x");
  input_.at(at(50), kUp);
  input_.at(at(60), "y");
  keyboard_.poll();
  keyboard_.stepBoundary();
  EXPECT_EQ(log_, (std::vector<std::string>{"pause", "up", "left", "ended by x",
                                            "pause", "up", "ended by y"}));
  // The waits followed the script instead of spinning on the input.
  EXPECT_EQ(clock_.now(), at(60));
  EXPECT_LT(input_.nextCalls(), 30u);
}

TEST_F(KeyboardTest, RoutineRunInsideThePauseGetsNoOtherInsideIt) {
  armLogging(kDown, "down");
  keyboard_.armTrap(kUp, [&] {
    log_.push_back("up begins");
    input_.type(kDown);
    keyboard_.poll();
    // The pause allows nesting for its own wait, not for the routines it starts. Down therefore
    // waits until Up's routine is over, but still runs before z ends the pause.
    keyboard_.stepBoundary();
    log_.push_back("up ends");
  });
  keyboard_.armTrap(kF9, [&] { log_.push_back("ended by " + pauseWait()); });
  input_.type(kF9);
  input_.at(at(10), kUp);
  input_.at(at(20), "z");
  keyboard_.poll();
  keyboard_.stepBoundary();
  EXPECT_EQ(log_, (std::vector<std::string>{"up begins", "up ends", "down",
                                            "ended by z"}));
}

TEST_F(KeyboardTest, PressesDuringAWaitRunAtTheFirstBoundaryAfterIt) {
  armLogging(kUp, "up");
  input_.at(at(5), kUp);
  keyboard_.waitUntil(at(10));
  EXPECT_EQ(clock_.now(), at(10));
  EXPECT_TRUE(log_.empty());
  input_.at(at(15), kUp);
  input_.at(at(18), "k");
  EXPECT_EQ(keyboard_.waitKey(), "k");
  EXPECT_TRUE(log_.empty());
  keyboard_.stepBoundary();
  // The presses at 5 and 15 were read by two different waits and still share one mark.
  EXPECT_EQ(log_, std::vector<std::string>{"up"});
}

TEST_F(KeyboardTest, KeysTypedDuringAWaitAreKeptInOrder) {
  input_.at(at(3), "a");
  input_.at(at(7), "b");
  keyboard_.waitUntil(at(10));
  EXPECT_EQ(keyboard_.poll(), "a");
  EXPECT_EQ(keyboard_.poll(), "b");
}

TEST_F(KeyboardTest, StepBoundaryAsksNothingOfTheInputWhenNothingIsPending) {
  armLogging(kUp, "up");
  const auto calls = input_.nextCalls();
  for (int i = 0; i < 1000; ++i) keyboard_.stepBoundary();
  EXPECT_EQ(input_.nextCalls(), calls);
}

TEST_F(KeyboardTest, BreakDuringAWaitIsThrownWhenItArrives) {
  input_.breakAt(at(5));
  EXPECT_THROW(keyboard_.waitUntil(at(100)), BreakRequested);
  // The clock stands at the break, not at the deadline of 100.
  EXPECT_EQ(clock_.now(), at(5));
  input_.breakAt(at(20));
  EXPECT_THROW(keyboard_.waitKey(), BreakRequested);
  EXPECT_EQ(clock_.now(), at(20));
}

TEST_F(KeyboardTest, BreakSeenByAPollIsThrownAtTheNextStepBoundary) {
  input_.type("a");
  input_.breakAt(clock_.now());
  // The break is due already, but poll() hands over the key and leaves the throwing to the
  // boundary.
  EXPECT_EQ(keyboard_.poll(), "a");
  EXPECT_THROW(keyboard_.stepBoundary(), BreakRequested);
}

TEST_F(KeyboardTest, BreakEndsThePauseAndLeavesTheTrapUsable) {
  keyboard_.armTrap(kF9, [&] { log_.push_back(pauseWait()); });
  input_.type(kF9);
  input_.breakAt(at(10));
  keyboard_.poll();
  // The exception passes through the running routine, so the mark that it is running must be
  // undone on that way out as well.
  EXPECT_THROW(keyboard_.stepBoundary(), BreakRequested);
  // The routine is not left marked as running: the key works again.
  input_.type(kF9);
  input_.at(at(11), "q");
  keyboard_.poll();
  keyboard_.stepBoundary();
  // The first pause logged nothing, because pauseWait() threw before push_back was reached.
  EXPECT_EQ(log_, std::vector<std::string>{"q"});
}

TEST_F(KeyboardTest, TerminationIsThrownInAWait) {
  input_.terminateAt(at(5));
  EXPECT_THROW(keyboard_.waitUntil(at(10)), TerminateRequested);
}

TEST_F(KeyboardTest, EndOfInputEndsKeyWaitsButNotTimedWaits) {
  input_.type("a");
  input_.endAt(at(1));
  EXPECT_EQ(keyboard_.waitKey(), "a");
  EXPECT_THROW(keyboard_.waitKey(), InputEnded);
  EXPECT_TRUE(keyboard_.inputEnded());
  // poll() does not wait for a key, so it reports none instead of throwing as the key waits do.
  EXPECT_EQ(keyboard_.poll(), "");
  EXPECT_THROW(keyboard_.pollWait(), InputEnded);
  // A sound still plays to its end.
  keyboard_.waitUntil(at(500));
  EXPECT_EQ(clock_.now(), at(500));
}

TEST_F(KeyboardTest, BreakAndTerminationStillEndTimedWaitsAfterTheInputEnded) {
  input_.endAt(at(1));
  input_.breakAt(at(20));
  input_.terminateAt(at(60));
  // This wait is cut off by the end of input at 1 ms. The break at 20 and the termination at 60
  // must still reach the timed waits, ahead of their deadlines of 50 and 100.
  EXPECT_THROW(keyboard_.waitKey(), InputEnded);
  EXPECT_THROW(keyboard_.waitUntil(at(50)), BreakRequested);
  EXPECT_EQ(clock_.now(), at(20));
  EXPECT_THROW(keyboard_.waitUntil(at(100)), TerminateRequested);
}

TEST_F(KeyboardTest, KeysBeforeTheEndAreStillGiven) {
  input_.type("a");
  input_.type("b");
  input_.endAt(clock_.now());
  keyboard_.waitUntil(at(1));
  // The end is known here while a and b are still unread by the test; it must not hide them.
  EXPECT_TRUE(keyboard_.inputEnded());
  EXPECT_EQ(keyboard_.pollWait(), "a");
  EXPECT_EQ(keyboard_.waitKey(), "b");
}

TEST_F(KeyboardTest, DiscardTypeAheadDropsWaitingAndArrivedKeys) {
  input_.type("a");
  keyboard_.poll();  // nothing taken: "a" is returned
  input_.type("b");
  input_.type("c");
  keyboard_.waitUntil(at(1));
  // b and c were taken in by the wait, while d is only now due at the input. The discard has to
  // clear both places.
  input_.at(at(1), "d");
  keyboard_.discardTypeAhead();
  EXPECT_EQ(keyboard_.poll(), "");
}

TEST_F(KeyboardTest, IdleHookRunsBeforeBlockingWaitsOnly) {
  int hooks = 0;
  keyboard_.setIdleHook([&] { ++hooks; });
  // A deadline that has already come does not block, and neither does poll(), so the hook stays
  // silent for both.
  keyboard_.waitUntil(clock_.now());
  keyboard_.poll();
  EXPECT_EQ(hooks, 0);
  keyboard_.waitUntil(at(10));
  EXPECT_EQ(hooks, 1);
  input_.at(at(20), "a");
  keyboard_.waitKey();
  EXPECT_EQ(hooks, 2);
}

TEST_F(KeyboardTest, ADelayedIdleHookRunsItsDelayAfterTheWaitStarts) {
  std::vector<TimePoint> ran;
  keyboard_.setIdleHook([&] { ran.push_back(clock_.now()); });
  milliseconds delay(20);
  // The delay is asked for through a reference, so setting delay to 0 further down works without
  // another call here.
  keyboard_.setIdleHookDelay([&] { return delay; });
  // Inside one wait long enough for it.
  keyboard_.waitUntil(at(100));
  // Once in the wait, although 100 ms would have room for several delays of 20.
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], at(20));
  EXPECT_EQ(clock_.now(), at(100));
  // Waits shorter than the delay: the time set by the first is kept, and
  // the hook runs in the wait that reaches it.
  keyboard_.waitUntil(at(110));
  keyboard_.waitUntil(at(115));
  EXPECT_EQ(ran.size(), 1u);
  keyboard_.waitUntil(at(150));
  ASSERT_EQ(ran.size(), 2u);
  // The wait begun at 100 set the time to 100 + 20, and the later starts at 110 and 115 did not
  // move it.
  EXPECT_EQ(ran[1], at(120));
  // A key wait with no deadline still runs it on time, then takes the key.
  input_.at(at(200), "a");
  EXPECT_EQ(keyboard_.waitKey(), "a");
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[2], at(170));
  EXPECT_EQ(clock_.now(), at(200));
  // A key before the time: taken, and the hook runs in the next wait.
  input_.at(at(205), "b");
  EXPECT_EQ(keyboard_.waitKey(), "b");
  EXPECT_EQ(ran.size(), 3u);
  keyboard_.waitUntil(at(300));
  ASSERT_EQ(ran.size(), 4u);
  // The key wait begun at 200 set 220. The key at 205 ended that wait but did not cancel the hook.
  EXPECT_EQ(ran[3], at(220));
  // No delay: at the start of each wait, as without one.
  delay = milliseconds(0);
  keyboard_.waitUntil(at(400));
  ASSERT_EQ(ran.size(), 5u);
  EXPECT_EQ(ran[4], at(300));
}

}  // namespace
}  // namespace cwsuite
