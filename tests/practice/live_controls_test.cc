// The live controls in whole cwdrill runs: pitch and speed by the arrows,
// the status, the pause with F9, and the bounds of pitch and speed.
#include <gtest/gtest.h>

#include "core/console/number_format.h"
#include "core/morse/morse_sender.h"
#include "cwdrill/cwdrill_edition.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

// The value is four dots of 1.092 ticks: the tone, a silence of one dot after it, and a character
// gap of two more. An "E" therefore shows up as three entries in sounds(), so s[0] and s[3] are
// the first two tones and s[size - 3] is the last one.
constexpr double kE = 4.368;  // one "E" with its gap at 20 wpm, in ticks

cwsuite::PcKey key(unsigned char scanCode) { return cwsuite::scanKey(scanCode); }

// gtest builds a new fixture for each test, so `run` starts fresh. practise() carries the run
// through to its end, so watchers and flags such as outputRedirected must be set before it is
// called, and the assertions read what the finished run left behind.
class LiveControlsTest : public testing::Test {
 protected:
  // Twenty "E"s at `speed`, with the keys at the given ticks.
  int practise(const std::vector<std::pair<double, cwsuite::PcKey>>& keys,
               const std::string& speed = "20", int count = 20) {
    run.setUpFile("", std::string(static_cast<std::size_t>(count), 'e'), speed);
    // The keys are queued before the run starts, on the same tick scale as the sounds, so a key at
    // 0.5 lands inside the first dot, which lasts until 1.092.
    for (const auto& [when, k] : keys) run.keys.at(run.afterTicks(when), k);
    return run.run();
  }
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
};

// One step multiplies or divides the pitch by 1.104: 600 gives 662.4 and then 731.2896 going up,
// and 543.4783 going down.
TEST_F(LiveControlsTest, PitchKeysChangeTheNextToneAndTheStatus) {
  struct Case {
    const char* name;
    std::vector<unsigned char> keys;
    float pitch;
    const char* status;
  };
  const Case cases[] = {
      {"up", {cwsuite::scan::kUp}, 662.4f, "freq:  662.4"},
      {"up up",
       {cwsuite::scan::kUp, cwsuite::scan::kUp},
       731.2896f,
       "freq:  731.2896"},
      {"up down", {cwsuite::scan::kUp, cwsuite::scan::kDown}, 600, "freq:  600"},
      {"down", {cwsuite::scan::kDown}, 543.4783f, "freq:  543.4783"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases need a run each, since pitch and screen carry over within a run; the fixture's own
    // `run` stays unused here.
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("", std::string(10, 'e'), "20");
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // A pitch change leaves the lengths alone, so steps of kE put key i half a tick into the dot
      // of the i-th "E": 0.5, 4.868 and so on.
      one.keys.at(one.afterTicks(0.5 + kE * static_cast<double>(i)),
                  key(c.keys[i]));
    }
    EXPECT_EQ(one.run(), 0);
    EXPECT_FLOAT_EQ(one.engine().controls().toneFrequency(), c.pitch);
    EXPECT_EQ(one.row(2).substr(62), c.status);
    // Written in the middle of a dot, a change applies from the next tone.
    const auto& s = one.sound.sounds();
    EXPECT_EQ(s.front().hertz, 600);
    EXPECT_EQ(s.back().hertz, cwsuite::kSilenceHertz);
    // The last two sounds are silences, so the last tone is third from the end. Tones sound in
    // whole hertz: 662.4 is heard as 662.
    EXPECT_EQ(s[s.size() - 3].hertz, cwsuite::roundHertz(c.pitch));
    // The practice output goes on where it was.
    EXPECT_EQ(one.row(4), std::string(10, 'E'));
  }
}

// The comparison is exact on purpose: multiplying by the step and dividing by it again must not
// leave a rounding error in the float.
TEST_F(LiveControlsTest, UpThenDownGivesExactly600Again) {
  EXPECT_EQ(
      practise({{0.5, key(cwsuite::scan::kUp)}, {5, key(cwsuite::scan::kDown)}}), 0);
  EXPECT_EQ(run.engine().controls().toneFrequency(), 600.0f);
}

TEST_F(LiveControlsTest, LongPitchOverflowsIntoRowThree) {
  EXPECT_EQ(practise({{0.5, key(cwsuite::scan::kDown)}}), 0);
  // " 543.4783 " ends in column 78; the five blanks reach row 3, column 3.
  EXPECT_EQ(run.screen.rowText(2).substr(62), "freq:  543.4783   ");
  // The overflowing blanks fill columns 79 and 80 of row 2 and the first three of row 3; they must
  // leave nothing visible there and must not shift the echo in row 4.
  EXPECT_EQ(run.row(3), "");
  EXPECT_EQ(run.row(4), std::string(20, 'E'));
}

TEST_F(LiveControlsTest, RightArrowAt20GivesTheDotOf21) {
  EXPECT_EQ(practise({{0.5, key(cwsuite::scan::kRight)}}), 0);
  EXPECT_EQ(run.engine().controls().timing().wordsPerMinute, 21);
  EXPECT_EQ(run.row(1).substr(63), "wpm:  21");
  const auto& s = run.sound.sounds();
  // The silence after the first dot was requested before the change.
  EXPECT_NEAR(s[1].endTicks - s[1].startTicks, 1.092, 1e-4);
  // The dot shrinks in proportion to the speed: 1.092 * 20 / 21 = 1.04 ticks.
  EXPECT_NEAR(s[3].endTicks - s[3].startTicks, 1.04, 1e-4);
}

TEST_F(LiveControlsTest, LeftArrowFrom13KeepsTheDotAndStretchesTheGaps) {
  EXPECT_EQ(practise({{0.5, key(cwsuite::scan::kLeft)}}, "13"), 0);
  EXPECT_EQ(run.row(1).substr(63), "wpm:  12");
  const auto& s = run.sound.sounds();
  const double dot13 = 1.68;
  EXPECT_NEAR(s[0].endTicks - s[0].startTicks, dot13, 1e-4);
  // The first "E" keeps its old gap of two dots although the key came during its tone; the longer
  // gap is looked for after the second "E", in s[5].
  EXPECT_NEAR(s[2].endTicks - s[2].startTicks, 2 * dot13, 1e-4);
  // Scaled by speed alone, a dot at 12 wpm would last 1.82 ticks; it has to stay at 1.68.
  EXPECT_NEAR(s[3].endTicks - s[3].startTicks, dot13, 1e-4);
  EXPECT_GT(s[5].endTicks - s[5].startTicks, 2 * dot13 + 0.1);
}

TEST_F(LiveControlsTest, PauseHoldsTheSendingAndLeavesGreenOnBlack) {
  cwsuite::Cell notice;
  // The notice is blanked again once the pause ends, so its colours must be read at the moment it
  // is written.
  run.watch.onWrite = [&](std::string_view text) {
    if (text == " Press any key to continue ") notice = run.screen.cell(24, 30);
  };
  EXPECT_EQ(practise({{1.0, key(cwsuite::scan::kF9)}, {100, "x"}}), 0);
  EXPECT_EQ(notice, (cwsuite::Cell{' ', 16, 7}));
  const auto& s = run.sound.sounds();
  // The pause began before the gap of the first "E" was requested.
  EXPECT_NEAR(s[2].startTicks, 100, 1e-4);
  for (int column = 30; column <= 57; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(run.screen.cell(24, column), (cwsuite::Cell{' ', 2, 0}));
  }
  // The neighbouring cell still has its default value, which shows that the blanking stops at
  // column 57.
  EXPECT_EQ(run.screen.cell(24, 58), cwsuite::Cell{});
  // Everything written after the pause is green on black.
  EXPECT_EQ(run.screen.cell(4, 1), (cwsuite::Cell{'E', 2, 0}));
  EXPECT_EQ(run.row(4), std::string(20, 'E'));
  EXPECT_EQ(run.engine().controls().pauseKey(), "x");
}

// F9 does not release a pause but opens another inside it. The "x" at 100 ends one and the "y" at
// 150 the other, so the held gap starts at 150 and not at 100.
TEST_F(LiveControlsTest, F9DuringAPauseGivesASecondPause) {
  EXPECT_EQ(practise({{1.0, key(cwsuite::scan::kF9)},
                      {50, key(cwsuite::scan::kF9)},
                      {100, "x"},
                      {150, "y"}}),
            0);
  int notices = 0;
  for (const auto& [when, text] : run.watch.writes)
    notices += text == " Press any key to continue ";
  EXPECT_EQ(notices, 2);
  EXPECT_NEAR(run.sound.sounds()[2].startTicks, 150, 1e-4);
  EXPECT_EQ(run.row(4), std::string(20, 'E'));
}

TEST_F(LiveControlsTest, ArrowsStillActDuringAPause) {
  cwsuite::Cell status;
  run.watch.onWrite = [&](std::string_view text) {
    // The number starts in column 70, after "freq:" at column 63 and two blanks, so this cell
    // holds its first digit.
    if (text == cwsuite::formatNumber(662.4f)) status = run.screen.cell(2, 70);
  };
  EXPECT_EQ(practise({{1.0, key(cwsuite::scan::kF9)},
                      {50, key(cwsuite::scan::kUp)},
                      {100, "x"}}),
            0);
  // The status changes at the key press itself, while the sending stays held until the "x" at 100;
  // the next tone, s[3], is the first to have the new pitch.
  EXPECT_NEAR(run.ticksWhenWritten(cwsuite::formatNumber(662.4f)), 50, 1e-4);
  // Written in the notice's colours, blinking black on light grey.
  EXPECT_EQ(status, (cwsuite::Cell{'6', 16, 7}));
  EXPECT_EQ(run.sound.sounds()[3].hertz, 662);
  EXPECT_EQ(run.engine().controls().pauseKey(), "x");
}

TEST_F(LiveControlsTest, PitchStaysWhereTheToneCanSoundIt) {
  struct Case {
    const char* name;
    unsigned char scanCode;
  };
  for (const Case& c :
       {Case{"up", cwsuite::scan::kUp}, Case{"down", cwsuite::scan::kDown}}) {
    SCOPED_TRACE(c.name);
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("", std::string(60, 'e'), "20");
    // From 600 Hz the range allows 40 steps up or 28 down, so 45 presses run into the bound either
    // way. The last comes at tick 132.5, well before the sixty "E"s end at about 262, which leaves
    // tones to show the final pitch.
    for (int i = 0; i < 45; ++i)
      one.keys.at(one.afterTicks(0.5 + 3 * i), key(c.scanCode));
    EXPECT_EQ(one.run(), 0);
    const float f = one.engine().controls().toneFrequency();
    EXPECT_GE(cwsuite::roundHertz(f), 37);
    EXPECT_LE(cwsuite::roundHertz(f), 32766);
    // It stopped at the last step inside the range.
    const float beyond =
        c.scanCode == cwsuite::scan::kUp ? f * 1.104f : f / 1.104f;
    // Without this check a limit that stopped the pitch several steps too early would pass as
    // well.
    EXPECT_TRUE(cwsuite::roundHertz(beyond) < 37 ||
                cwsuite::roundHertz(beyond) > 32766);
    EXPECT_EQ(one.sound.sounds()[one.sound.sounds().size() - 3].hertz,
              cwsuite::roundHertz(f));
  }
}

// The first press takes 2.5 to 1.5; the next would give 0.5, so it and the third change nothing.
// Both values are exact in a float, which allows the plain comparison below.
TEST_F(LiveControlsTest, SpeedNeverGoesBelowOneByTheArrows) {
  EXPECT_EQ(practise({{0.5, key(cwsuite::scan::kLeft)},
                      {50, key(cwsuite::scan::kLeft)},
                      {100, key(cwsuite::scan::kLeft)}},
                     "2.5"),
            0);
  EXPECT_EQ(run.engine().controls().timing().wordsPerMinute, 1.5f);
  EXPECT_EQ(run.row(1).substr(63), "wpm:  1.5");
}

}  // namespace

namespace {

TEST_F(LiveControlsTest, PlainStreamGetsNeitherStatusNorPauseNoticeButKeepsBoth) {
  run.outputRedirected = true;
  EXPECT_EQ(practise({{1.0, key(cwsuite::scan::kUp)},
                      {5.0, key(cwsuite::scan::kF9)},
                      {100, "x"}}),
            0);
  EXPECT_FALSE(run.wrote("wpm: "));
  EXPECT_FALSE(run.wrote("freq: "));
  EXPECT_FALSE(run.wrote("Press any key"));
  // The pitch still changed and the pause still held the sending.
  EXPECT_EQ(run.sound.sounds().back().hertz, cwsuite::kSilenceHertz);
  bool raised = false;
  // The run ends in silence, so the raised tone is searched for among all the sounds.
  for (const auto& s : run.sound.sounds()) raised |= s.hertz == 662;
  EXPECT_TRUE(raised);
  // Twenty "E"s alone take about 87 ticks, so a run that lasts past 100 was held by the pause.
  EXPECT_GT(run.ticksNow(), 100);
  EXPECT_EQ(run.engine().controls().pauseKey(), "x");
}

}  // namespace
