// Every platform operation of the engine is a step boundary: a pending
// live-control routine runs before the operation itself.
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_key_input.h"

namespace cwsuite::practice {
namespace {

// Notes each request in the shared log.
class LoggingSound final : public cwsuite::ToneSound {
 public:
  explicit LoggingSound(std::string& log) : log_(log) {}
  // Only the pitch is noted, not the length or the keyed flag, so a 600 Hz request of one tick
  // reads "tone600".
  void request(int hertz, cwsuite::Ticks, bool) override {
    log_ += "tone" + std::to_string(hertz);
  }
  void drain() override { log_ += "drain"; }

 private:
  std::string& log_;
};

class PracticePlatformTest : public testing::Test {
 protected:
  PracticePlatformTest() {
    // Armed once and never again: the routine has to run anew for each press, eight times in the
    // first test.
    keyboard.armTrap(cwsuite::scanKey(cwsuite::scan::kUp),
                     [this] { log += "routine;"; });
  }
  // The trapped key arrives and is taken in; its routine waits for a boundary.
  void pressTrappedKey() {
    // Polls the keyboard itself, since a poll through the console is a step and would run the
    // routine here. The empty result shows that the trapped key is not handed on as typed input.
    keys.type(cwsuite::scanKey(cwsuite::scan::kUp));
    ASSERT_EQ(keyboard.poll(), "");
  }

  cwsuite::ManualClock clock;
  test_support::ScriptedKeyInput keys{clock};
  cwsuite::Keyboard keyboard{clock, keys};
  cwsuite::Screen screen;
  PracticeConsole console{screen, keyboard, clock};
  // Declared before the sound that keeps a reference to it; members are built in this order, so
  // each one follows those it refers to.
  std::string log;
  LoggingSound inner{log};
  SteppedSound sound{inner, keyboard};
};

TEST_F(PracticePlatformTest, PendingRoutineRunsBeforeEachOperation) {
  struct Case {
    const char* name;
    std::function<void()> operation;
    const char* logged;  // what the operation itself logs
  };
  const Case cases[] = {
      {"write", [&] { console.write("x"); }, ""},
      {"writeLine", [&] { console.writeLine("x"); }, ""},
      {"locate", [&] { console.locate(5, 5); }, ""},
      {"setColor", [&] { console.setColor(2, 0); }, ""},
      {"clear", [&] { console.clear(); }, ""},
      {"hideKeyLabels", [&] { console.hideKeyLabels(); }, ""},
      {"poll", [&] { console.poll(); }, ""},
      {"tone request", [&] { sound.request(600, cwsuite::Ticks(1)); }, "tone600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    pressTrappedKey();
    // Taking the key in must not run the routine. Without this check, a routine run too early
    // would leave the same text after the operation.
    EXPECT_EQ(log, "");
    c.operation();
    EXPECT_EQ(log, std::string("routine;") + c.logged);
  }
}

TEST_F(PracticePlatformTest, QueriesAndDrainAreNoSteps) {
  pressTrappedKey();
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
  sound.drain();
  // The routine is still pending here; had any of the three calls been a step, "routine;" would
  // stand in the log.
  EXPECT_EQ(log, "drain");
}

TEST_F(PracticePlatformTest, PollUntilKeyServesTrapsAndEndsWithTheInput) {
  keys.at(clock.now() + std::chrono::seconds(1),
          cwsuite::scanKey(cwsuite::scan::kUp));
  keys.at(clock.now() + std::chrono::seconds(2), "k");
  EXPECT_EQ(console.pollUntilKey(), "k");
  EXPECT_EQ(log, "routine;");
  // With the script used up, the wait ends by throwing instead of going on forever.
  EXPECT_THROW(console.pollUntilKey(), cwsuite::InputEnded);
}

}  // namespace
}  // namespace cwsuite::practice
