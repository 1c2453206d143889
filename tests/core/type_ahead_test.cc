/*
 * Checks a buffer that takes input events in one at a time and gives them back oldest first. Each
 * test scripts keys, breaks or an ending at millisecond offsets from a common start, then calls
 * takeIn() with a deadline and reads the kind of event it met. What the buffer kept is compared
 * last, by emptying it into a string. The scripted input is built on the same manual clock the
 * tests read.
 */
#include "core/console/type_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_key_input.h"

namespace cwsuite {
namespace {

using Kind = InputEvent::Kind;
using std::chrono::milliseconds;

class TypeAheadTest : public ::testing::Test {
 protected:
  TimePoint at(int ms) { return start_ + milliseconds(ms); }
  // What the buffer holds, oldest first: keys as themselves, breaks as "^".
  std::string drain() {
    std::string held;
    while (std::optional<InputEvent> event = buffer_.pop()) {
      held += event->kind == Kind::kBreak ? std::string("^") : event->key;
    }
    return held;
  }

  // Members are initialised in the order declared, and each needs one before it: start_ reads
  // clock_, keys_ is built on clock_ and buffer_ on keys_.
  cwsuite::ManualClock clock_;
  const TimePoint start_ = clock_.now();
  test_support::ScriptedKeyInput keys_{clock_};
  TypeAhead buffer_{keys_};
};

TEST_F(TypeAheadTest, KeysAndBreaksKeepTheOrderTyped) {
  keys_.textAt(at(1), "ab");
  keys_.breakAt(at(2));
  keys_.textAt(at(3), "c");
  EXPECT_EQ(buffer_.takeIn(at(10)), Kind::kKey);
  EXPECT_EQ(buffer_.takeIn(at(10)), Kind::kKey);
  // Although the deadline of 10 ms lies past the break at 2 ms, the two calls so far have brought
  // in only "a" and "b": one event a call.
  EXPECT_FALSE(buffer_.holdsBreak());
  EXPECT_EQ(buffer_.takeIn(at(10)), Kind::kBreak);
  EXPECT_TRUE(buffer_.holdsBreak());
  EXPECT_EQ(buffer_.takeIn(at(10)), Kind::kKey);
  EXPECT_EQ(buffer_.takeIn(at(10)), Kind::kTimeout);
  EXPECT_EQ(clock_.now(), at(10));
  EXPECT_EQ(drain(), "ab^c");
  EXPECT_FALSE(buffer_.holdsBreak());
  EXPECT_EQ(buffer_.pop(), std::nullopt);
}

TEST_F(TypeAheadTest, DivertedEventsAreNotBuffered) {
  std::string diverted;
  buffer_.setDivert([&diverted](const InputEvent& event) {
    if (event.kind == Kind::kBreak || event.key == "x") {
      diverted += event.kind == Kind::kBreak ? "^" : event.key;
      return true;
    }
    return false;
  });
  keys_.textAt(at(1), "axb");
  keys_.breakAt(at(1));
  // Four calls for a, x, b and the break: a diverted event uses up a call just as a buffered one
  // does.
  for (int i = 0; i < 4; ++i) buffer_.takeIn(at(5));
  EXPECT_EQ(diverted, "x^");
  EXPECT_EQ(drain(), "ab");
}

TEST_F(TypeAheadTest, AfterTheEndOnlyWaitsWithADeadlineAskTheInput) {
  keys_.textAt(at(1), "q");
  keys_.endAt(at(2));
  EXPECT_EQ(buffer_.takeIn(TimePoint::max()), Kind::kKey);
  EXPECT_FALSE(buffer_.ended());
  EXPECT_EQ(buffer_.takeIn(TimePoint::max()), Kind::kEnd);
  EXPECT_TRUE(buffer_.ended());
  // What was typed before the end is still there to read.
  EXPECT_FALSE(buffer_.empty());
  // Counted before the next wait, so that an unchanged count proves the second kEnd was answered
  // without asking the input again.
  const std::size_t calls = keys_.nextCalls();
  EXPECT_EQ(buffer_.takeIn(TimePoint::max()), Kind::kEnd);
  EXPECT_EQ(keys_.nextCalls(), calls);
  // A wait with a deadline still hears a terminating signal.
  keys_.terminateAt(at(3));
  EXPECT_EQ(buffer_.takeIn(at(9)), Kind::kTerminate);
  EXPECT_TRUE(buffer_.terminateRequested());
  EXPECT_EQ(drain(), "q");
}

}  // namespace
}  // namespace cwsuite
