// The key-line thread on the real clock: order and values of the writes, no
// change before its time, a release that drops the rest, the line left up.
#include "devices/key_line_thread.h"
#include "devices/monotonic_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/manual_clock.h"

namespace {

using namespace std::chrono_literals;

// Notes every value written and when; the test thread waits for a count.
class WatchedLine final : public cwsuite::KeyingLine {
 public:
  std::uint16_t readLineControl() override { return 0x03; }
  void writeLineControl(std::uint16_t value) override {
    const cwsuite::TimePoint now = clock_.now();
    std::lock_guard lock(mutex_);
    writes_.push_back({now, value});
    changed_.notify_all();
  }
  // Waits (at most 5 s, a failure) until `count` writes have been made.
  std::vector<std::pair<cwsuite::TimePoint, std::uint16_t>> waitFor(
      std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return writes_.size() >= count; });
    return writes_;
  }
  std::vector<std::pair<cwsuite::TimePoint, std::uint16_t>> writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  cwsuite::MonotonicClock clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<cwsuite::TimePoint, std::uint16_t>> writes_;
};

class KeyLineThreadTest : public ::testing::Test {
 protected:
  cwsuite::MonotonicClock clock;
  WatchedLine line;
  cwsuite::KeyLineValues values{0x03, 0x43};
};

TEST_F(KeyLineThreadTest, WritesEachChangeInOrderNeverBeforeItsTime) {
  std::vector<std::pair<cwsuite::TimePoint, bool>> planned;
  {
    cwsuite::KeyLineThread keyer(line, clock, values);
    const cwsuite::TimePoint first = clock.now() + 5ms;
    for (int i = 0; i < 20; ++i) {
      planned.push_back({first + i * 1500us, i % 2 == 0});
      keyer.schedule(planned.back().first, planned.back().second);
    }
    const auto writes = line.waitFor(planned.size());
    ASSERT_EQ(writes.size(), planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_GE(writes[i].first, planned[i].first);
      EXPECT_EQ(writes[i].second, planned[i].second ? 0x43 : 0x03);
    }
  }
  // Stopping leaves the line up.
  const auto writes = line.writes();
  ASSERT_EQ(writes.size(), planned.size() + 1);
  EXPECT_EQ(writes.back().second, 0x03);
}

TEST_F(KeyLineThreadTest, AChangeAlreadyDueIsMadeAtOnce) {
  cwsuite::KeyLineThread keyer(line, clock, values);
  keyer.schedule(clock.now() - 1s, true);
  const auto writes = line.waitFor(1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].second, 0x43);
}

TEST_F(KeyLineThreadTest, ReleaseDropsWhatIsScheduledAndPutsTheLineUpNow) {
  {
    cwsuite::KeyLineThread keyer(line, clock, values);
    keyer.schedule(clock.now() - 1ms, true);
    line.waitFor(1);
    keyer.schedule(clock.now() + 1h, false);
    keyer.schedule(clock.now() + 2h, true);
    keyer.releaseNow();
    // Written before releaseNow returned, not later by the thread.
    ASSERT_EQ(line.writes().size(), 2u);
    EXPECT_EQ(line.writes()[1].second, 0x03);
    // Scheduling goes on after a release.
    keyer.schedule(clock.now(), true);
    line.waitFor(3);
  }
  const auto writes = line.writes();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[2].second, 0x43);
  EXPECT_EQ(writes[3].second, 0x03);
}

TEST_F(KeyLineThreadTest, ALineFoundInBreakStaysInBreak) {
  // savedLineControl with bit 6 set: writing it back does not end the break.
  {
    cwsuite::KeyLineThread keyer(line, clock, cwsuite::KeyLineValues{0x43, 0x43});
    keyer.schedule(clock.now(), true);
    keyer.schedule(clock.now(), false);
    line.waitFor(2);
  }
  for (const auto& [when, value] : line.writes()) EXPECT_EQ(value, 0x43);
}

TEST_F(KeyLineThreadTest, ManyThreadsMayScheduleAndRelease) {
  cwsuite::KeyLineThread keyer(line, clock, values);
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        keyer.schedule(clock.now(), i % 2 == 0);
        if (i % 10 == 9) keyer.releaseNow();
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  keyer.releaseNow();
  EXPECT_EQ(line.writes().back().second, 0x03);
}

// The times are those of the clock the thread is given: here a virtual one,
// a century ahead of the machine's monotonic clock.
TEST(KeyLineThreadClockTest, KeysOnTheTimesOfTheClockItIsGiven) {
  cwsuite::ManualClock clock(cwsuite::TimePoint(std::chrono::hours(24 * 365 * 100)));
  WatchedLine line;
  cwsuite::KeyLineThread keyer(line, clock, cwsuite::KeyLineValues{0x03, 0x43});
  keyer.schedule(clock.now() + 1h, true);
  clock.advance(1h);
  // A new entry makes the thread look at the clock again.
  keyer.schedule(clock.now() + 1h, false);
  const auto writes = line.waitFor(1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].second, 0x43);
}

}  // namespace
