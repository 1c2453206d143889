// The key line that follows the heard side tone, on the real clock: each
// change is made its delay after it was asked for, in order, the line is
// left up, and a key line never goes down before the PTT it shares a delay
// with.
#include "devices/delayed_key_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "devices/monotonic_clock.h"

namespace cwsuite {
namespace {

using namespace std::chrono_literals;

class WatchedLine final : public KeyingLine {
 public:
  explicit WatchedLine(const Clock& clock) : clock_(clock) {}
  std::uint16_t readLineControl() override { return 0x03; }
  void writeLineControl(std::uint16_t value) override {
    std::lock_guard lock(mutex_);
    writes_.push_back({clock_.now(), value});
    changed_.notify_all();
  }
  std::vector<std::pair<TimePoint, std::uint16_t>> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [&] { return writes_.size() >= count; });
    return writes_;
  }

 private:
  const Clock& clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<TimePoint, std::uint16_t>> writes_;
};

TEST(DelayedKeyLineTest, EachChangeComesItsDelayLaterInOrder) {
  MonotonicClock clock;
  WatchedLine line(clock);
  Nanos delay = 30ms;
  std::vector<TimePoint> asked;
  {
    HeldDelay held([&delay] { return delay; });
    DelayedKeyLine delayed(line, clock, held);
    EXPECT_EQ(delayed.readLineControl(), 0x03);
    asked.push_back(clock.now());
    delayed.writeLineControl(0x43);
    asked.push_back(clock.now());
    delayed.writeLineControl(0x03);
    // A shorter delay never puts a change before the one asked for earlier.
    delay = 0ms;
    asked.push_back(clock.now());
    delayed.writeLineControl(0x43);
    const auto writes = line.waitFor(3);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].second, 0x43);
    EXPECT_EQ(writes[1].second, 0x03);
    EXPECT_EQ(writes[2].second, 0x43);
    EXPECT_GE(writes[0].first, asked[0] + 30ms);
    EXPECT_GE(writes[1].first, asked[1] + 30ms);
    EXPECT_GE(writes[2].first, writes[1].first);
  }
  // Destroyed with the line down: it is left up.
  const auto writes = line.waitFor(4);
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[3].second, 0x03);
}

TEST(DelayedKeyLineTest, AKeyInsideAPttPeriodNeverGoesDownBeforeThePtt) {
  MonotonicClock clock;
  WatchedLine keyLine(clock);
  WatchedLine pttLine(clock);
  Nanos latency = 40ms;
  HeldDelay held([&latency] { return latency; });
  {
    DelayedKeyLine ptt(pttLine, clock, held);
    DelayedKeyLine key(keyLine, clock, held);
    const TimePoint pttAsked = clock.now();
    ptt.writeLineControl(0x43);
    // The tone's latency shrinks before the first mark, with no lead: the
    // mark still takes the PTT's delay, never going down ahead of it.
    latency = 0ms;
    const TimePoint keyAsked = clock.now();
    key.writeLineControl(0x43);
    key.writeLineControl(0x03);
    ptt.writeLineControl(0x03);
    const auto pttWrites = pttLine.waitFor(2);
    const auto keyWrites = keyLine.waitFor(2);
    ASSERT_EQ(pttWrites.size(), 2u);
    ASSERT_EQ(keyWrites.size(), 2u);
    EXPECT_GE(pttWrites[0].first, pttAsked + 40ms);
    EXPECT_GE(keyWrites[0].first, keyAsked + 40ms);
    EXPECT_EQ(keyWrites[0].second, 0x43);
    EXPECT_EQ(pttWrites[1].second, 0x03);
  }
  // With both up, the next PTT period takes the new latency.
  EXPECT_EQ(held.forChange(false, true), 0ms);
}

}  // namespace
}  // namespace cwsuite
