// The key line that follows the heard side tone, on the real clock: each
// change is made its delay after it was asked for, in order, and the line is
// left up.
#include "devices/delayed_key_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "devices/monotonic_clock.h"

namespace core {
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
    DelayedKeyLine delayed(line, clock, [&delay] { return delay; });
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

}  // namespace
}  // namespace core
