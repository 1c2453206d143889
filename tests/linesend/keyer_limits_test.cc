// What nothing from the network may do to the line: hold it down (tune over
// and over, or any mark past the keyer's longest key-down), take all memory
// (the queue's bound), or move its deadlines (a flood of datagrams that cost
// time to take). On the virtual clock, in 0.5 ms steps.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "linesend/keyer_texts.h"
#include "tests/linesend/keyer_fixture.h"
#include "tests/support/scripted_datagram_port.h"

namespace linesend_test {
namespace {

const std::string kEsc = "\x1b";

long count(const std::string& text, const std::string_view what) {
  long n = 0;
  for (auto at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(KeyerLimitsTest, RepeatedTuneIsBoundedOverTime) {
  const struct {
    const char* name;
    std::vector<int> tuneAtSeconds;  // each "Esc c 10"
    std::string keyLine;
    long notices;
  } cases[] = {
      {"FiveAtOnceKeyTenSeconds", {0, 0, 0, 0, 0}, "+0 -20000", 1},
      // At 35 s the last 30 s held 5 s of tuning: 5 s are left.
      {"TheBudgetComesBackAsTimePasses", {0, 35}, "+0 -20000 +70000 -80000",
       1},
      {"ApartTheyAreWhole", {0, 40}, "+0 -20000 +80000 -100000", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualKeyer v;
    v.keyer.setLongestKeyDown(std::chrono::seconds(60));
    test_support::ScriptedDatagramPort port(v.clock);
    for (int s : c.tuneAtSeconds) {
      port.at(v.start_ + std::chrono::seconds(s), kEsc + "c10");
    }
    port.at(v.start_ + std::chrono::seconds(100), kEsc + "5");
    v.listen(port);
    EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
    EXPECT_EQ(v.lineTimeline(), c.keyLine);
    EXPECT_EQ(count(v.out.str(), cwsuite::linesend::kTuneLimitNotice), c.notices);
  }
}

TEST(KeyerLimitsTest, NoMarkOutlastsTheLongestKeyDown) {
  VirtualKeyer v;
  v.keyer.setLongestKeyDown(std::chrono::seconds(1));
  test_support::ScriptedDatagramPort port(v.clock);
  // A tune of 5 s is let up after 1 s.
  port.at(v.start_, kEsc + "c 5");
  port.at(v.start_ + std::chrono::seconds(10), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(v.lineTimeline(), "+0 -2000");
  EXPECT_EQ(count(v.out.str(), cwsuite::linesend::kKeyDownLimitNotice), 1);

  VirtualKeyer slow;
  slow.keyer.setLongestKeyDown(std::chrono::seconds(1));
  slow.keyer.startUp();
  slow.keyer.timing().keyingRate = 1;
  cwsuite::linesend::computeKeyerTiming(slow.keyer.timing());
  slow.keyer.keyDot();
  // Up after 1 s of a 1.2 s dot; the dot's time and its space still pass.
  EXPECT_EQ(slow.lineTimeline(), "+0 -2000");
  EXPECT_EQ(slow.stepsAt(slow.clock.now()), 4800);
  // Nothing was cut at the default: a 10 s tune is keyed whole.
  VirtualKeyer whole;
  test_support::ScriptedDatagramPort wholePort(whole.clock);
  wholePort.at(whole.start_, kEsc + "c 10");
  wholePort.at(whole.start_ + std::chrono::seconds(11), kEsc + "5");
  whole.listen(wholePort);
  EXPECT_EQ(whole.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(whole.lineTimeline(), "+0 -20000");
}

TEST(KeyerLimitsTest, TheQueueIsBoundedAndSaysSoOnce) {
  VirtualKeyer v;
  v.keyer.setQueueLimit(10);
  test_support::ScriptedDatagramPort port(v.clock);
  port.at(v.start_, kEsc + "2 20");
  // All come in one look: five fill the queue's ten bytes, the rest are
  // dropped.
  for (int i = 0; i < 12; ++i) port.at(v.start_, "EE");
  port.at(v.start_ + std::chrono::seconds(19), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(v.keyDowns(), 10);
  EXPECT_EQ(v.keyer.droppedTexts(), 7);
  EXPECT_EQ(count(v.out.str(), cwsuite::linesend::kQueueFullNotice), 1);
  EXPECT_EQ(count(v.out.str(), "7" + std::string(cwsuite::linesend::kDroppedReport)),
            1);

  // At the default bound one text beyond 64 KiB is never queued.
  VirtualKeyer big;
  test_support::ScriptedDatagramPort bigPort(big.clock);
  bigPort.at(big.start_, std::string(cwsuite::linesend::kQueueLimitBytes + 1, 'E'));
  bigPort.at(big.start_, "T");
  bigPort.at(big.start_ + std::chrono::seconds(2), kEsc + "5");
  big.listen(bigPort);
  EXPECT_EQ(big.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(big.keyDowns(), 1);
  EXPECT_EQ(big.keyer.droppedTexts(), 1);
}

TEST(KeyerLimitsTest, AFloodDoesNotMoveTheKeyLinesEdges) {
  // Datagrams every 50 us for 2 s, each costing 60 us to take (they come
  // faster than they can be taken), while EEEE is keyed at 20 wpm: every
  // edge stays on its step.
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock,
                                          std::chrono::microseconds(60));
  port.at(v.start_, kEsc + "2 20");
  port.at(v.start_, "EEEE");
  for (int i = 1; i < 40000; ++i) {
    port.at(v.start_ + std::chrono::microseconds(50) * i,
            i % 2 ? kEsc + "3 600" : kEsc + "7 0");
  }
  port.at(v.start_ + std::chrono::seconds(3), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  // Taking the first two datagrams cost 120 us: every edge is on its step
  // from the first key-down.
  ASSERT_EQ(v.line.writes.size(), 8u);
  std::string edges;
  for (const auto& w : v.line.writes) {
    const cwsuite::Nanos from = w.at - v.line.writes.front().at;
    EXPECT_EQ(from % kStep, cwsuite::Nanos(0));
    edges += (w.value & cwsuite::kBreakBit) ? " +" : " -";
    edges += std::to_string(from / kStep);
  }
  EXPECT_EQ(edges, " +0 -120 +480 -600 +960 -1080 +1440 -1560");
  EXPECT_EQ(port.remaining(), 0u);
}

}  // namespace
}  // namespace linesend_test
