// The end of a run by each of its exceptions: what reaches the raw devices,
// that no live-control routine runs on the way out, and the exit status.
#include "practice/break_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/scripted_key_input.h"
#include "platform/key_edge_scheduler.h"

namespace cwsuite::practice {
namespace {

// Notes each request and drain.
class LoggingSound final : public cwsuite::ToneSound {
 public:
  void request(int hertz, cwsuite::Ticks duration, bool) override {
    log += "tone" + std::to_string(hertz) + "/" +
           std::to_string(static_cast<int>(duration.count())) + ";";
  }
  void drain() override { log += "drain;"; }
  std::string log;
};

class CountingScheduler final : public cwsuite::KeyEdgeScheduler {
 public:
  void schedule(cwsuite::TimePoint, bool) override {}
  void releaseNow() override { ++releases; }
  int releases = 0;
};

class BreakHandlerTest : public testing::Test {
 protected:
  BreakHandlerTest() {
    // A live-control key waits for a step boundary that must never come.
    keyboard.armTrap(cwsuite::scanKey(cwsuite::scan::kUp), [this] { ++routines; });
    keys.type(cwsuite::scanKey(cwsuite::scan::kUp));
    keys.typeText("ab");
    keyboard.poll();
  }

  cwsuite::ManualClock clock;
  test_support::ScriptedKeyInput keys{clock};
  cwsuite::Keyboard keyboard{clock, keys};
  cwsuite::Screen screen;
  LoggingSound sound;
  test_support::MemoryFileSystem files;
  test_support::FixedTimeOfDay timeOfDay{"12:00:00"};
  CountingScheduler scheduler;
  PracticeDevices devices{
      {clock, keys, sound, files, timeOfDay, &scheduler}, screen, keyboard};
  BreakHandler handler{devices};
  int routines = 0;
};

TEST_F(BreakHandlerTest, EachWayOut) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int status;
    const char* sound;
    int releases;
    const char* screenRow;
  };
  const Case cases[] = {
      {"normal end", [] { return 7; }, 7, "", 0, "xy"},
      {"Ctrl-Break", []() -> int { throw cwsuite::BreakRequested{}; }, 0,
       "tone32767/0;", 1, "xy*Break*"},
      {"end of input", []() -> int { throw cwsuite::InputEnded{}; }, 0, "drain;",
       0, "xy"},
      {"SIGTERM", []() -> int { throw cwsuite::TerminateRequested{}; },
       kTerminatedStatus, "tone32767/0;", 1, "xy"},
      {"run-time report",
       []() -> int { throw cwsuite::RunTimeError("File not found"); }, 1,
       "tone32767/0;", 1, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear();
    screen.write("xy");
    sound.log.clear();
    scheduler.releases = 0;
    EXPECT_EQ(handler.run(c.body), c.status);
    EXPECT_EQ(sound.log, c.sound);
    EXPECT_EQ(scheduler.releases, c.releases);
    std::string row = screen.rowText(1);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.screenRow);
    EXPECT_EQ(routines, 0);
  }
  // The report stands on a line of its own.
  EXPECT_EQ(screen.rowText(2).substr(0, 14), "File not found");
}

TEST_F(BreakHandlerTest, CtrlBreakDropsTheTypeAhead) {
  handler.run([]() -> int { throw cwsuite::BreakRequested{}; });
  EXPECT_EQ(keyboard.poll(), "");
}

TEST_F(BreakHandlerTest, CtrlBreakDuringTheLastSoundsStopsThem) {
  // The end of input lets the sound finish; a break inside that wait stops it.
  class BreakingDrain final : public cwsuite::ToneSound {
   public:
    void request(int hertz, cwsuite::Ticks, bool) override { stopped = hertz; }
    void drain() override { throw cwsuite::BreakRequested{}; }
    int stopped = 0;
  } drainer;
  PracticeDevices withDrainer{
      {clock, keys, drainer, files, timeOfDay, &scheduler}, screen, keyboard};
  BreakHandler breaking{withDrainer};
  EXPECT_EQ(breaking.run([]() -> int { throw cwsuite::InputEnded{}; }), 0);
  EXPECT_EQ(drainer.stopped, cwsuite::kSilenceHertz);
  EXPECT_EQ(scheduler.releases, 1);
}

}  // namespace
}  // namespace cwsuite::practice
