#include <gtest/gtest.h>

#include <string>

#include "tests/linesend/keyer_fixture.h"
#include "tests/support/manual_clock.h"

namespace linesend_test {
namespace {

TEST(KeyingTest, CharactersAndGapsAtTheStartRate) {
  struct Row {
    const char* typed;
    const char* line;
    long end;
  } rows[] = {
      {"e", "+0 -96", 384},
      {"E", "+0 -96", 384},
      {"t", "+0 -288", 576},
      // The space after a dash is one dot.
      {"a", "+0 -96 +192 -480", 768},
      {"e t", "+0 -96 +960 -1248", 1536},
      {"e  t", "+0 -96 +1536 -1824", 2112},
      {" ", "", 576},
      {" e", "+576 -672", 960},
      {"\re", "+576 -672", 960},
      {"|",
       "+0 -96 +192 -288 +384 -480 +576 -672 +768 -864 +960 -1056 "
       "+1152 -1248 +1344 -1440",
       1728},
      {"0", "+0 -288 +384 -672 +768 -1056 +1152 -1440 +1536 -1824", 2112},
      {"\"", "+0 -96 +192 -480 +576 -672 +768 -864 +960 -1248 +1344 -1440",
       1728},
      // Skipped keys take no time and touch nothing.
      {"~!#%&*`\t\x08\x7f\x03\n", "", 0},
      {"\x80\xff", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.typed)));
    VirtualKeyer k;
    EXPECT_EQ(k.keyText(row.typed), row.end);
    EXPECT_EQ(k.lineTimeline(), row.line);
  }
}

TEST(KeyingTest, KeysWithoutACharacterAreSkipped) {
  VirtualKeyer k;
  k.keys.at(k.atStep(0), cwsuite::scanKey(cwsuite::scan::kUp));
  k.keys.at(k.atStep(0), cwsuite::scanKey(cwsuite::scan::kF1));
  k.keys.at(k.atStep(0), "e");
  EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kInputEnded);
  EXPECT_EQ(k.lineTimeline(), "+0 -96");
}

TEST(KeyingTest, SideToneStartsAtKeyDownAndStopsAtKeyUp) {
  VirtualKeyer k;
  k.keyText("a");
  EXPECT_EQ(k.toneTimeline(), "600/250@0 600/0@96 600/250@192 600/0@480");
  EXPECT_EQ(k.lineTimeline(), "+0 -96 +192 -480");
}

TEST(KeyingTest, LineValuesKeepTheOtherBitsAsFound) {
  struct Row {
    std::uint16_t found, up, down;
  } rows[] = {
      {0x03, 0x03, 0x43},
      {0x1B, 0x1B, 0x5B},
      // Already in break: key-up leaves it there.
      {0x43, 0x43, 0x43},
      {0x1FF, 0xFF, 0xFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.found);
    VirtualKeyer k(row.found);
    k.keyText("e");
    EXPECT_EQ(k.line.reads, 1);
    ASSERT_EQ(k.line.writes.size(), 2u);
    EXPECT_EQ(k.line.writes[0].value, row.down);
    EXPECT_EQ(k.line.writes[1].value, row.up);
  }
}

TEST(KeyingTest, TheRateFollowsTheStepLength) {
  // A step of 1 ms makes everything twice as long as at 0.5 ms.
  cwsuite::ManualClock clock;
  const cwsuite::TimePoint start = clock.now();
  test_support::ScriptedKeyInput keys(clock);
  std::ostringstream out;
  cwsuite::linesend::KeyerConsole console(keys, out);
  RecordingLine line(clock, 0x03);
  RecordingTone tone(clock);
  cwsuite::linesend::Keyer keyer(cwsuite::linesend::keyerAlphabet(), line, tone, clock, console,
                        std::chrono::milliseconds(1));
  keys.textAt(start, "e");
  keyer.runKeyer();
  ASSERT_EQ(line.writes.size(), 2u);
  EXPECT_EQ(line.writes[1].at - start, std::chrono::milliseconds(96));
  EXPECT_EQ(clock.now() - start, std::chrono::milliseconds(384));
}

TEST(KeyingTest, DelaysCountFromTheLastDeadlineNotFromNow) {
  VirtualKeyer k;
  k.keyer.delaySteps(10);
  EXPECT_EQ(k.stepsAt(k.clock.now()), 10);
  // Work between two delays costs nothing in the count.
  k.clock.advance(std::chrono::microseconds(1700));
  k.keyer.delaySteps(10);
  EXPECT_EQ(k.stepsAt(k.clock.now()), 20);
  // A delay whose deadline has already passed returns at once.
  k.clock.advance(std::chrono::milliseconds(10));
  const cwsuite::TimePoint late = k.clock.now();
  k.keyer.delaySteps(1);
  EXPECT_EQ(k.clock.now(), late);
  for (float n : {0.0f, 0.99f, -5.0f}) {
    SCOPED_TRACE(n);
    k.keyer.delaySteps(n);
    EXPECT_EQ(k.clock.now(), late);
  }
}

TEST(KeyingTest, KeyingRestartsItsCountWhenTheKeyArrives) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(10000), "e");
  k.keys.textAt(k.atStep(20003), "t");
  k.keyer.runKeyer();
  EXPECT_EQ(k.lineTimeline(), "+10000 -10096 +20003 -20291");
}

TEST(KeyingTest, ParisTestKeys125520StepsAndLeavesTheRateAt20) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0),
                "\x1b"
                "30\r");
  k.keys.textAt(k.atStep(7),
                "\x1b"
                "2\r"
                "20\r"
                "50\r");
  k.keys.textAt(k.atStep(9), "\x1b\r");
  k.keys.textAt(k.atStep(200000), "e");
  EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kInputEnded);
  ASSERT_FALSE(k.line.writes.empty());
  // 20 words of 14 elements each, then the "e".
  EXPECT_EQ(k.keyDowns(), 20 * 14 + 1);
  const auto& first = k.line.writes.front();
  const auto& lastOfTest = k.line.writes[k.line.writes.size() - 3];
  EXPECT_EQ(k.stepsAt(first.at), 9);
  EXPECT_EQ(k.stepsAt(k.line.writes[1].at), 9 + 120);  // P's first dot
  // The last element is S's third dot: it ends 120 + 240 + 720 + 720 steps
  // before the test does.
  EXPECT_EQ(k.stepsAt(lastOfTest.at) + 120 + 240 + 720 + 720, 9 + 125520);
  // Afterwards the rate is 20 with the weighting of before: factor 1.5.
  EXPECT_EQ(k.keyer.timing().keyingRate, 20);
  EXPECT_EQ(k.keyer.timing().weightFactor, 1.5f);
  EXPECT_EQ(k.keyer.timing().dotSteps, 180);
  const auto& eDown = k.line.writes[k.line.writes.size() - 2];
  const auto& eUp = k.line.writes.back();
  EXPECT_EQ(k.stepsAt(eDown.at), 200000);
  EXPECT_EQ(k.stepsAt(eUp.at), 200180);
}

TEST(KeyingTest, ParisTestElementTimeline) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0),
                "\x1b"
                "0\r");
  k.keyer.runKeyer();
  ASSERT_GE(k.line.writes.size(), 28u);
  // P A R I S: .--. .- .-. .. ... at dot 120, gaps of 120 + 240.
  std::string firstWord;
  for (int i = 0; i < 28; ++i) {
    if (i) firstWord += ' ';
    firstWord +=
        (i % 2 ? '-' : '+') + std::to_string(k.stepsAt(k.line.writes[i].at));
  }
  EXPECT_EQ(firstWord,
            "+0 -120 +240 -600 +720 -1080 +1200 -1320 "
            "+1680 -1800 +1920 -2280 "
            "+2640 -2760 +2880 -3240 +3360 -3480 "
            "+3840 -3960 +4080 -4200 "
            "+4560 -4680 +4800 -4920 +5040 -5160");
  // The next word starts one word gap (and the rest of S) later: 6240.
  EXPECT_EQ(k.stepsAt(k.line.writes[28].at), 6240);
}

TEST(KeyingTest, TypeAheadIsKeyedInOrderAndNothingIsWritten) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "e");
  k.keys.textAt(k.atStep(50), "ab");
  k.keyer.runKeyer();
  // A from 384 (.-), B from 384 + 768 (-...).
  EXPECT_EQ(k.lineTimeline(),
            "+0 -96 +384 -480 +576 -864 +1152 -1440 +1536 -1632 +1728 -1824 "
            "+1920 -2016");
  EXPECT_EQ(k.afterBanner(), "");
}

TEST(KeyingTest, AnEscapeTypedAheadActsAfterTheKeysBeforeIt) {
  VirtualKeyer k;
  k.keys.textAt(k.atStep(0), "e");
  k.keys.textAt(k.atStep(10),
                "t\x1b"
                "30\rt");
  k.keyer.runKeyer();
  // T at 25 wpm after E, then T at 30 wpm.
  EXPECT_EQ(k.lineTimeline(), "+0 -96 +384 -672 +960 -1200");
  EXPECT_EQ(k.afterBanner(), "Enter keying speed in wpm.....30\n");
}

}  // namespace
}  // namespace linesend_test
