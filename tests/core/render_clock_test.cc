// The render clock and the key line on it: waits cost nothing, each edge is
// written at its own time (not at the end of the wait that passes it), a
// release drops what is pending, and the line is left up at the end.
#include "core/system/render_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "core/keyline/render_key_line.h"

namespace {

using namespace std::chrono_literals;
using cwsuite::TimePoint;

// Notes the clock's time at every write.
class NotingLine final : public cwsuite::KeyingLine {
 public:
  explicit NotingLine(const cwsuite::Clock& clock) : clock_(clock) {}
  std::uint16_t readLineControl() override { return 0x03; }
  void writeLineControl(std::uint16_t value) override {
    writes.emplace_back(clock_.now(), value);
  }
  std::vector<std::pair<TimePoint, std::uint16_t>> writes;

 private:
  const cwsuite::Clock& clock_;
};

TimePoint at(std::chrono::nanoseconds d) { return TimePoint(d); }

TEST(RenderClockTest, StartsAtZeroAndJumpsToEachDeadline) {
  cwsuite::RenderClock clock;
  EXPECT_EQ(clock.now(), at(0ns));
  clock.sleepUntil(at(3h));
  EXPECT_EQ(clock.now(), at(3h));
  clock.sleepUntil(at(1s));  // passed: no step back
  EXPECT_EQ(clock.now(), at(3h));
}

TEST(RenderClockTest, TheKeyLineChangesAtEachEdgeTimeInsideOneWait) {
  cwsuite::RenderClock clock;
  NotingLine line(clock);
  {
    cwsuite::RenderKeyLine keyLine(line, cwsuite::initKeyingLine(line), clock);
    keyLine.schedule(at(100ms), true);
    keyLine.schedule(at(160ms), false);
    keyLine.schedule(at(220ms), true);
    keyLine.schedule(at(400ms), false);
    clock.sleepUntil(at(300ms));
    EXPECT_EQ(clock.now(), at(300ms));
    ASSERT_EQ(line.writes.size(), 3u);
    EXPECT_EQ(line.writes[0], std::make_pair(at(100ms), std::uint16_t{0x43}));
    EXPECT_EQ(line.writes[1], std::make_pair(at(160ms), std::uint16_t{0x03}));
    EXPECT_EQ(line.writes[2], std::make_pair(at(220ms), std::uint16_t{0x43}));
    // Cut while keyed: the line goes up now and the later edge is dropped.
    keyLine.releaseNow();
    clock.sleepUntil(at(1s));
  }
  ASSERT_EQ(line.writes.size(), 4u);
  EXPECT_EQ(line.writes[3], std::make_pair(at(300ms), std::uint16_t{0x03}));
}

TEST(RenderClockTest, TheEndWritesWhatIsDueAndLeavesTheLineUp) {
  cwsuite::RenderClock clock;
  NotingLine line(clock);
  {
    cwsuite::RenderKeyLine keyLine(line, cwsuite::initKeyingLine(line), clock);
    keyLine.schedule(at(10ms), true);
    keyLine.schedule(at(20ms), false);
    keyLine.schedule(at(30ms), true);
    clock.sleepUntil(at(10ms));  // on exactly at its deadline
    ASSERT_EQ(line.writes.size(), 1u);
  }
  // Not yet due at the end: 20 and 30 ms never came; the line is up.
  ASSERT_EQ(line.writes.size(), 2u);
  EXPECT_EQ(line.writes[1], std::make_pair(at(10ms), std::uint16_t{0x03}));
  // The clock no longer calls the gone key line.
  clock.sleepUntil(at(1s));
  EXPECT_EQ(line.writes.size(), 2u);
}

}  // namespace
