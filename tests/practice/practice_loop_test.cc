// Whole cwdrill runs over a practice file and the keyboard: what is sounded,
// keyed, echoed and how the run ends.
#include <gtest/gtest.h>

#include "cwdrill/cwdrill_alphabet.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/random_groups.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

const std::string kLegend =
    "\x18 \x19 to raise or lower tone,   \x1b \x1a for slower or faster code.";

class CwdrillFileTest : public testing::Test {
 protected:
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
};

TEST_F(CwdrillFileTest, EmptyFileWritesLegendStatusAndBellAndSendsNothing) {
  run.setUpFile("", "", "20");
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.sound.sounds().empty());
  ASSERT_EQ(run.watch.bells.size(), 1u);
  EXPECT_EQ(run.screen.rowText(1).substr(0, 60), kLegend);
  EXPECT_EQ(run.row(1), kLegend + "   wpm:  20");
  EXPECT_EQ(run.row(2), "Ctrl-Break to quit, F9 to pause." +
                            std::string(30, ' ') + "freq:  600");
  // Five blanks follow the pitch, then the line end.
  EXPECT_EQ(run.screen.rowText(2).substr(62),
            "freq:  600      " + std::string(2, ' '));
  EXPECT_EQ(run.row(3), "");
  EXPECT_EQ(run.row(4), "");
  // The bell's line is ended; nothing else is written.
  EXPECT_EQ(run.screen.row(), 5);
  EXPECT_EQ(run.screen.column(), 1);
  EXPECT_EQ(run.files.opened(), std::vector<std::string>{"MORSE.TXT"});
  EXPECT_EQ(run.files.openStreams(), 0);
  EXPECT_FALSE(run.wrote("STOP"));
  EXPECT_FALSE(run.wrote("Type in each character"));
}

TEST_F(CwdrillFileTest, LowerCaseLettersAreSentKeyedAndEchoedInUpperCase) {
  run.setUpFile("", "ab", "20");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".- -... ");
  EXPECT_EQ(run.row(4), "AB");
  // The exact timeline of "A" at 20 wpm, sounds end to end.
  const auto& s = run.sound.sounds();
  ASSERT_EQ(s.size(), 14u);
  const double expected[][2] = {
      {0, 1.092}, {1.092, 2.184}, {2.184, 5.46}, {5.46, 6.552}, {6.552, 8.736}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(s[i].startTicks, expected[i][0], 1e-4);
    EXPECT_NEAR(s[i].endTicks, expected[i][1], 1e-4);
  }
  EXPECT_EQ(s[0].hertz, 600);
  // The key line follows exactly the element tones.
  std::vector<std::pair<double, bool>> keyed;
  for (const auto& sound : s) {
    if (sound.keyed) {
      keyed.push_back({sound.startTicks, true});
      keyed.push_back({sound.endTicks, false});
    }
    EXPECT_EQ(sound.keyed, sound.hertz != cwsuite::kSilenceHertz);
  }
  ASSERT_EQ(run.sound.keyLineChanges().size(), keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    EXPECT_NEAR(run.sound.keyLineChanges()[i].first, keyed[i].first, 1e-6);
    EXPECT_EQ(run.sound.keyLineChanges()[i].second, keyed[i].second);
  }
  // The bell rings once the last gap has ended, not when it was requested.
  ASSERT_EQ(run.watch.bells.size(), 1u);
  EXPECT_NEAR(run.ticksNow(), s.back().endTicks, 1e-4);
  EXPECT_EQ(run.files.openStreams(), 0);
}

TEST_F(CwdrillFileTest, TextLayoutCases) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string morse;
    std::string row4;
    std::string row5;
  };
  const Case cases[] = {
      {"ctrl-z ends the text",
       std::string("AB\x1a"
                   "CD",
                   5),
       ".- -... ", "AB", ""},
      {"two spaces give two word gaps", "a  b", ".-  /  / -... ", "A  B", ""},
      {"line feed, tab and asterisk are skipped", "a\n\t*b", ".- -... ", "AB",
       ""},
      {"CR LF is one gap and one line break", "a\r\nb", ".-  / -... ", "A",
       "B"},
      {"line feeds alone run words together", "a\nb", ".- -... ", "AB", ""},
      {"marks and digits", "(1)'", "-.--. .---- -.--.- .----. ", "(1)'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("", c.bytes, "20");
    EXPECT_EQ(one.run(), 0);
    EXPECT_EQ(one.morse(), c.morse);
    EXPECT_EQ(one.row(4), c.row4);
    EXPECT_EQ(one.row(5), c.row5);
    // Skipped bytes take no time: every sound abuts the one before.
    const auto& s = one.sound.sounds();
    for (std::size_t i = 1; i < s.size(); ++i)
      EXPECT_NEAR(s[i].startTicks, s[i - 1].endTicks, 1e-6);
  }
}

TEST_F(CwdrillFileTest, EchoAppearsWhenTheCharacterGapBegins) {
  run.setUpFile("", "et", "20");
  EXPECT_EQ(run.run(), 0);
  // "E": a dot and its silence, then the gap starts and "E" shows.
  EXPECT_NEAR(run.ticksWhenWritten("E"), 2.184, 1e-4);
  // "T" starts as soon as the gap of "E" has ended.
  EXPECT_NEAR(run.ticksWhenWritten("T"), 4.368 + 3.276 + 1.092, 1e-4);
  EXPECT_NEAR(run.ticksAt(run.watch.bells.at(0)), 4.368 + 3.276 + 1.092 + 2.184,
              1e-4);
}

TEST_F(CwdrillFileTest, CtrlBreakStopsTheSoundAndReleasesTheKeyLine) {
  run.setUpFile("", "tt", "20");
  run.keys.type("q");  // waiting keys are discarded
  run.keys.breakAt(run.afterTicks(1.0));
  EXPECT_EQ(run.run(), 0);
  // The dash is cut where the break came, and the line goes up with it.
  ASSERT_EQ(run.sound.sounds().size(), 1u);
  EXPECT_NEAR(run.sound.sounds()[0].endTicks, 1.0, 1e-6);
  ASSERT_FALSE(run.sound.keyLineChanges().empty());
  EXPECT_FALSE(run.sound.keyLineChanges().back().second);
  EXPECT_NEAR(run.sound.keyLineChanges().back().first, 1.0, 1e-6);
  EXPECT_GE(run.sound.keyLine().releases(), 1);
  EXPECT_EQ(run.row(4), "*Break*");
  EXPECT_EQ(run.screen.row(), 4) << "no line end after it";
  EXPECT_TRUE(run.watch.bells.empty());
  EXPECT_EQ(run.keyboard.poll(), "");
}

// Bytes the lookup skips (a file of zeros, /dev/zero) do not spin: after
// each 4 KiB of them in a row the loop rests 2 ms, taking keys in, so
// Ctrl-Break ends even an endless run of them.
TEST_F(CwdrillFileTest, RunOfSkippedBytesRestsAndStillTakesCtrlBreak) {
  PracticeRun plain{cwsuite::cwdrill::cwdrillEdition()};
  plain.setUpFile("", "e", "20");
  EXPECT_EQ(plain.run(), 0);
  run.setUpFile("", std::string(16 * 4096, '\0') + "e", "20");
  EXPECT_EQ(run.run(), 0);
  ASSERT_FALSE(run.sound.sounds().empty());
  EXPECT_NEAR(
      run.sound.sounds()[0].startTicks - plain.sound.sounds()[0].startTicks,
      cwsuite::Ticks(16 * std::chrono::milliseconds(2)).count(), 1e-6);

  PracticeRun zeros{cwsuite::cwdrill::cwdrillEdition()};
  zeros.setUpFile("", std::string(8 * 1024 * 1024, '\0'), "20");
  zeros.keys.breakAt(zeros.afterTicks(0.2));
  EXPECT_EQ(zeros.run(), 0);
  EXPECT_EQ(zeros.row(4), "*Break*");
  EXPECT_TRUE(zeros.sound.sounds().empty());
  EXPECT_LT(zeros.ticksNow(),
            0.2 + cwsuite::Ticks(std::chrono::milliseconds(2)).count());
}

TEST_F(CwdrillFileTest, TerminateSignalStopsTheSoundAndEndsWithItsStatus) {
  run.setUpFile("", "tt", "20");
  run.keys.terminateAt(run.afterTicks(1.0));
  EXPECT_EQ(run.run(), cwsuite::practice::kTerminatedStatus);
  ASSERT_EQ(run.sound.sounds().size(), 1u);
  EXPECT_NEAR(run.sound.sounds()[0].endTicks, 1.0, 1e-6);
  EXPECT_FALSE(run.sound.keyLineChanges().back().second);
  EXPECT_FALSE(run.wrote("*Break*"));
  EXPECT_TRUE(run.watch.bells.empty());
}

TEST(CwdrillKeyboardTest, TypedKeysAreSoundedAndOnlyCharactersWithARowEcho) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.typeAhead(" ", {"k", "20"});
  run.keys.at(run.afterTicks(10), "e");
  run.keys.at(run.afterTicks(20), "\r");
  for (const cwsuite::PcKey& key :
       {cwsuite::PcKey("*"), cwsuite::PcKey("\x08"), cwsuite::PcKey("\x1b"),
        cwsuite::PcKey("\t"), cwsuite::scanKey(cwsuite::scan::kHome)}) {
    run.keys.at(run.afterTicks(40), key);
  }
  run.keys.at(run.afterTicks(50), "5");
  // The script ends: the redirected input is at its end.
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".  / ..... ");
  EXPECT_EQ(run.row(4), "E");
  EXPECT_EQ(run.row(5), "5");
  EXPECT_EQ(run.engine().settings().sourceName, "kybd:");
  EXPECT_EQ(run.engine().settings().responseMode, false);
  EXPECT_TRUE(run.files.opened().empty());
  EXPECT_TRUE(run.watch.bells.empty());
  // What was read has been sounded before the end.
  EXPECT_NEAR(run.ticksNow(), run.sound.sounds().back().endTicks, 1e-4);
  EXPECT_NEAR(run.sound.sounds().front().startTicks, 10, 1e-4);
}

TEST(CwdrillRandomTest, LinesAreThirteenGroupsOfFiveFromTheSeededGenerator) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.timeOfDay.set("09:41:37");
  run.typeAhead(" ", {"random", "n", "20"});
  run.keys.breakAt(run.afterTicks(3000));
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.engine().settings().randomSource, true);
  EXPECT_EQ(run.timeOfDay.calls(), 1);

  // The same draws, made here from the generator seeded with 37.
  const cwsuite::MorseAlphabet& alphabet = cwsuite::cwdrill::cwdrillAlphabet();
  std::uint32_t state = cwsuite::practice::kRandomStartState;
  cwsuite::practice::seedRandom(state, 37);
  for (int line = 4; line <= 5; ++line) {
    SCOPED_TRACE(line);
    const std::string text = run.screen.rowText(line);
    for (int column = 1; column <= 80; ++column) {
      const char shown = text[column - 1];
      if (column > 78 || column % 6 == 0) {
        EXPECT_EQ(shown, ' ') << "column " << column;
      } else {
        const int row = cwsuite::practice::randomRow(cwsuite::practice::randomFraction(state),
                                            alphabet.size());
        EXPECT_EQ(std::string(1, shown), alphabet.character(row))
            << "column " << column;
      }
    }
  }
  // A word gap after every group, and one more for the line end.
  const std::string sent = run.morse();
  const std::size_t lineEnd = sent.find(" /  / ");
  ASSERT_NE(lineEnd, std::string::npos);
  int groupGaps = 0;
  for (std::size_t p = sent.find(" / "); p < lineEnd;
       p = sent.find(" / ", p + 1))
    ++groupGaps;
  EXPECT_EQ(groupGaps, 12);
  EXPECT_LE(run.engine().loop().randomGroups().groupCharacterCount, 5);
  EXPECT_LE(run.engine().loop().randomGroups().groupCount, 13);
  // Ctrl-Break ends the run: "*Break*" at the cursor and no bell.
  EXPECT_TRUE(run.watch.bells.empty());
  EXPECT_TRUE(run.wrote("*Break*"));
}

}  // namespace
