// Whole runs of the compact edition: its menu and answers, its 41 rows, its
// pitch, its pause erase and the stop report at the end of a file.
#include "morse/morse_edition.h"

#include <gtest/gtest.h>

#include <regex>

#include "morse/morse_alphabet.h"
#include "practice/random_groups.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

constexpr const char* kResponsePrompt =
    "type in each character in response to sound? (y or n) ";

cwsuite::PcKey key(unsigned char scanCode) { return cwsuite::scanKey(scanCode); }

// The title is looked for in everything written, because the menu occupies the screen from row 1
// by the time the run ends. The break at the speed prompt freezes the screen with all the setup
// questions still on it, and it counts as a normal exit, status 0.
TEST(MorseSetupTest, MenuRowsAndPromptsStandWhereTheyAreWritten) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.typeAhead(" ", {"random", "n"});
  run.keys.breakAt(run.afterTicks(1));  // at the speed prompt
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.wrote(
      "              Morse Code Practice Program.\r\n\r\nThis program"));
  EXPECT_EQ(run.row(1), "Select source of practice characters. Type:");
  EXPECT_EQ(run.row(2), "      random    for random characters,");
  EXPECT_EQ(run.row(3),
            "      keyboard  to sound characters typed from keyboard,");
  EXPECT_EQ(run.row(4),
            "      MORSE.TXT (default filename for practice session),");
  // Uses the untrimmed row, because the prompt ends in a blank: 57 characters are the 56 visible
  // ones and that blank.
  EXPECT_EQ(run.screen.rowText(5).substr(0, 57),
            "      or type a file name from which to read characters: ");
  EXPECT_EQ(run.row(6), "? random");
  EXPECT_EQ(run.row(7), std::string(kResponsePrompt) + "n");
  EXPECT_EQ(run.row(8), "words per minute? *Break*");
}

// The special answers match in exact case only; anything else is a file name. So "KEYBOARD" and
// "RANDOM" are looked up as files, and "morse.txt" is an ordinary named file. The response
// question is left out for the default file and for the keyboard, and asked for the rest.
TEST(MorseSetupTest, SourceAnswersInEveryForm) {
  enum class Source { kFile, kKeyboard, kRandom, kMissingFile };
  struct Case {
    const char* answer;
    bool asksResponse;
    Source source;
    const char* sourceName;
  };
  const Case cases[] = {
      {"", false, Source::kFile, "MORSE.TXT"},
      {"MORSE.TXT", false, Source::kFile, "MORSE.TXT"},
      {"morse.txt", true, Source::kFile, "morse.txt"},
      {"keyboard", false, Source::kKeyboard, "kybd:"},
      {"kybd:", false, Source::kKeyboard, "kybd:"},
      {"KEYBOARD", true, Source::kMissingFile, "KEYBOARD"},
      {"k", true, Source::kMissingFile, "k"},
      {"K", true, Source::kMissingFile, "K"},
      {"random", true, Source::kRandom, "random"},
      {"RANDOM", true, Source::kMissingFile, "RANDOM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    PracticeRun run{cwsuite::morse::morseEdition()};
    run.inputRedirected = true;  // no "Hit any key" wait
    run.files.add("MORSE.TXT", "");
    run.files.add("morse.txt", "");
    std::vector<std::string> answers{c.answer};
    // Queued only when the question is asked; otherwise the "y" would be taken as the answer to
    // the speed prompt.
    if (c.asksResponse) answers.push_back("y");
    answers.push_back("20");
    run.typeAhead(" ", answers);
    // Random practice has no end of its own, so a break has to stop it.
    if (c.source == Source::kRandom) run.keys.breakAt(run.afterTicks(50));
    EXPECT_EQ(run.run(), c.source == Source::kMissingFile ? 1 : 0);
    EXPECT_EQ(run.wrote(kResponsePrompt), c.asksResponse);
    EXPECT_EQ(run.engine().settings().sourceName, c.sourceName);
    EXPECT_EQ(run.engine().settings().randomSource, c.source == Source::kRandom);
    // The queued answer is always "y", so the mode is on exactly when the question was asked.
    EXPECT_EQ(run.engine().settings().responseMode, c.asksResponse);
    if (c.source == Source::kMissingFile) {
      EXPECT_TRUE(run.wrote("\r\nFile not found\r\n"));
      // A missing file ends the run before the speed is asked for, which leaves the queued "20"
      // unused.
      EXPECT_FALSE(run.wrote("words per minute? "));
    }
    const bool opensFile =
        c.source == Source::kFile || c.source == Source::kMissingFile;
    EXPECT_EQ(run.files.opened().size(), opensFile ? 1u : 0u);
  }
}

// Only the first letter decides, so "yes" works like "y". For the empty answer, answer[0] is the
// terminating NUL, which counts as no.
TEST(MorseSetupTest, AYOfEitherCaseSelectsTheDrill) {
  for (const char* answer : {"y", "yes", "Y", "Yes", "n", "N", ""}) {
    SCOPED_TRACE(answer);
    PracticeRun run{cwsuite::morse::morseEdition()};
    run.inputRedirected = true;
    run.setUpFile("drill.txt", "", "20", answer);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.engine().settings().responseMode,
              answer[0] == 'y' || answer[0] == 'Y');
  }
}

// The 26 letters, 10 digits and the five marks . , / ? - make the 41 rows. The marks after the
// hyphen in the text must leave no trace on the screen, in the code sent or in the timing.
TEST(MorseLoopTest, FortyOneRowsAreSentAndTheOtherMarksSkipped) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.inputRedirected = true;
  run.setUpFile("", "abcdefghijklmnopqrstuvwxyz0123456789.,/?-=$();:+'", "20");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.row(4), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?-");
  const std::string sent = run.morse();
  // 41 characters, each ended by its gap; "-" is sent as "-...-".
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ' '), 41);
  // Seven characters: the gap that ends "?", the five elements of the hyphen and its own gap.
  // Anything sent for a skipped mark would push them away from the end.
  EXPECT_EQ(sent.substr(sent.size() - 7), " -...- ");
  EXPECT_EQ(sent.substr(0, 8), ".- -... ");
  // Skipped marks take no time: the bell follows the gap of "-".
  EXPECT_NEAR(run.ticksAt(run.watch.bells.at(0)),
              run.sound.sounds().back().endTicks, 1e-4);
  EXPECT_FALSE(run.sound.sounds().front().keyed);
}

// Replays the generator beside the run and expects the same characters. The seed is the seconds of
// the time of day, here 2.
TEST(MorseLoopTest, RandomCharactersComeFromTheFortyOneRowsOnly) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.timeOfDay.set("23:59:02");
  run.typeAhead(" ", {"random", "n", "30"});
  run.keys.breakAt(run.afterTicks(3000));
  EXPECT_EQ(run.run(), 0);
  const cwsuite::MorseAlphabet& alphabet = cwsuite::morse::morseAlphabet();
  // Seeding works on the existing state, so the replay must begin from the same start state as the
  // program to reach the same sequence.
  std::uint32_t state = cwsuite::practice::kRandomStartState;
  cwsuite::practice::seedRandom(state, 2);
  std::string expected;
  // 13 groups of five characters and a space fill the 78 columns compared below. Each character
  // takes one draw and the space takes none; an extra draw would shift everything after it.
  for (int group = 0; group < 13; ++group) {
    for (int i = 0; i < 5; ++i) {
      expected += alphabet.character(
          cwsuite::practice::randomRow(cwsuite::practice::randomFraction(state), 41));
    }
    expected += ' ';
  }
  EXPECT_EQ(run.screen.rowText(4).substr(0, 78), expected);
  // The allowed set includes the letters of "*Break*", so the break's own text would not fail the
  // check.
  for (int row = 4; row <= 6; ++row) {
    for (char c : run.row(row)) {
      EXPECT_NE(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?- *Break*")
                    .find(c),
                std::string::npos)
          << c;
    }
  }
}

// The "=" is skipped both in the sound and in the echo. The run ends because the keys run out, not
// because a file does, so it returns 0 without a stop report.
TEST(MorseLoopTest, KeyboardSourceSoundsTypedKeysUntilTheInputEnds) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.typeAhead(" ", {"keyboard", "20"});
  run.keys.textAt(run.afterTicks(5), "e-=x");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ". -...- -..- ");
  EXPECT_EQ(run.row(4), "E-X");
  EXPECT_FALSE(run.wrote("STOP"));
}

// A step up multiplies the pitch by 1.104 and a step down divides by it: 750 x 1.104 = 828, then
// 914.112; 750 / 1.104 = 679.3478. The status line shows the fraction, while the sound gets whole
// hertz.
TEST(MorseControlsTest, PitchStepsFrom750) {
  struct Case {
    const char* name;
    std::vector<unsigned char> keys;
    float pitch;
    const char* status;
  };
  const Case cases[] = {
      {"none", {}, 750, "freq:  750"},
      {"up", {cwsuite::scan::kUp}, 828, "freq:  828"},
      {"up up", {cwsuite::scan::kUp, cwsuite::scan::kUp}, 914.112f, "freq:  914.112"},
      {"down", {cwsuite::scan::kDown}, 679.3478f, "freq:  679.3478"},
      {"down down",
       {cwsuite::scan::kDown, cwsuite::scan::kDown},
       615.3513f,
       "freq:  615.3513"},
      {"up down", {cwsuite::scan::kUp, cwsuite::scan::kDown}, 750, "freq:  750"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun run{cwsuite::morse::morseEdition()};
    run.inputRedirected = true;
    run.setUpFile("", "eeeeeeeeee", "20");
    // Keys arrive at ticks 0.5 and 5.5, so the first is already waiting while the practice sounds
    // and the second comes as a separate step.
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      run.keys.at(run.afterTicks(0.5 + 5.0 * static_cast<double>(i)),
                  key(c.keys[i]));
    }
    EXPECT_EQ(run.run(), 0);
    EXPECT_FLOAT_EQ(run.engine().controls().toneFrequency(), c.pitch);
    EXPECT_EQ(run.row(2).substr(62), c.status);
    // The first sound is requested before the first key arrives, so it keeps the start pitch in
    // each case.
    EXPECT_EQ(run.sound.sounds().front().hertz, 750);
    // Counts back from the end to a late "E" tone, requested after the last pitch key took effect.
    EXPECT_EQ(run.sound.sounds()[run.sound.sounds().size() - 3].hertz,
              cwsuite::roundHertz(c.pitch));
  }
}

// EXPECT_FLOAT_EQ in the test above lets the value be a few rounding steps off; here the way up
// and back must land on 750 with no residue at all.
TEST(MorseControlsTest, OneUpAndOneDownGiveExactly750) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.inputRedirected = true;
  run.setUpFile("", "eeee", "20");
  run.keys.at(run.afterTicks(0.5), key(cwsuite::scan::kUp));
  run.keys.at(run.afterTicks(5), key(cwsuite::scan::kDown));
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.engine().controls().toneFrequency(), 750.0f);
}

// Screen columns count from 1 and string offsets from 0, so column 30 is offset 29 and the 27
// blanks end at column 56. The erased characters are not restored, and the practice goes on after
// column 59, where it stopped.
TEST(MorseControlsTest, PauseErasesColumns30To56AndLeaves57) {
  PracticeRun run{cwsuite::morse::morseEdition()};
  run.inputRedirected = true;
  // Twenty line ends bring the practice to row 24, then a row of "E"s.
  std::string text;
  // Practice text begins on row 4, so 20 line ends lead to row 24.
  for (int i = 0; i < 20; ++i) text += "\r";
  text += std::string(70, 'e');
  run.setUpFile("", text, "20");
  // By 390 ticks 59 "E"s stand on row 24; the pause starts there.
  run.keys.at(run.afterTicks(390), key(cwsuite::scan::kF9));
  // Any time after the pause began will do; this key lets the practice go on to its 70th "E".
  run.keys.at(run.afterTicks(500), "x");
  EXPECT_EQ(run.run(), 0);
  // The run's end scrolled the screen by the stop report's rows.
  int row = 0;
  // Searches for the row by its content, since its number depends on how far the report scrolled
  // it. Row 0 does not exist and so means not found.
  for (int r = 1; r <= 24; ++r) {
    if (run.row(r).find("EEEEEEEEEE") == 0) row = r;
  }
  ASSERT_NE(row, 0);
  const std::string text24 = run.screen.rowText(row);
  EXPECT_EQ(text24.substr(0, 29), std::string(29, 'E'));
  EXPECT_EQ(text24.substr(29, 27), std::string(27, ' '));
  // Columns 57 to 70: the first three "E"s were there before the pause and survived the erase, the
  // others came after it.
  EXPECT_EQ(text24.substr(56, 14), std::string(14, 'E'));
  EXPECT_EQ(run.screen.cell(row, 57).foreground, 7)
      << "written before the pause";
  EXPECT_EQ(run.screen.cell(row, 70).foreground, 2)
      << "written after the pause";
}

// Each test gets a fresh run prepared with a one-letter file at speed 20. The report must fill its
// row exactly, because regex_match accepts no text before or after the pattern.
class MorseStopReportTest : public testing::Test {
 protected:
  void SetUp() override { run.setUpFile("", "e", "20"); }
  PracticeRun run{cwsuite::morse::morseEdition()};
  // The exact text: the place it names stays the same from build to build.
  const std::regex stopLine{
      "STOP in line 59 of module morse at address finishPractice"};
};

// The early key must not satisfy the final wait, or the report would vanish before anyone could
// read it. So the run lasts until tick 100, when the second key comes.
TEST_F(MorseStopReportTest, WaitsForAFreshKeyWhenNothingIsRedirected) {
  run.keys.at(run.afterTicks(1), "q");  // typed during the practice: discarded
  run.keys.at(run.afterTicks(100), "z");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.row(4), "E");
  EXPECT_EQ(run.row(5), "");
  EXPECT_EQ(run.row(6), "");
  EXPECT_TRUE(std::regex_match(run.row(7), stopLine)) << run.row(7);
  EXPECT_EQ(run.row(8), "");
  EXPECT_EQ(run.row(9), "Hit any key to return to system");
  EXPECT_EQ(run.screen.row(), 10);
  EXPECT_EQ(run.screen.column(), 1);
  EXPECT_NEAR(run.ticksNow(), 100, 1e-6) << "the run ended on the fresh key";
  // Both keys are gone: "q" thrown away before the wait, "z" read by it.
  EXPECT_EQ(run.keys.remaining(), 0u);
  ASSERT_EQ(run.watch.bells.size(), 1u);
  EXPECT_EQ(run.files.openStreams(), 0);
}

// Redirecting either side is enough to drop the prompt and the wait, so each pass sets exactly one
// of the two flags.
TEST_F(MorseStopReportTest, RedirectionSkipsTheKeyWait) {
  for (bool inputRedirected : {true, false}) {
    SCOPED_TRACE(inputRedirected ? "input redirected" : "output redirected");
    // Made anew for each pass, because a finished run keeps its screen and keys; the fixture's own
    // run is not started here.
    PracticeRun one{cwsuite::morse::morseEdition()};
    one.setUpFile("", "", "20");
    one.inputRedirected = inputRedirected;
    one.outputRedirected = !inputRedirected;
    one.keys.at(one.afterTicks(100), "z");
    EXPECT_EQ(one.run(), 0);
    EXPECT_TRUE(std::regex_match(one.row(7), stopLine)) << one.row(7);
    EXPECT_EQ(one.row(8), "");
    EXPECT_FALSE(one.wrote("Hit any key"));
    // The key due at tick 100 is still queued, which proves that the run ended without waiting for
    // it.
    EXPECT_EQ(one.keys.remaining(), 1u);
    EXPECT_TRUE(one.sound.sounds().empty());
  }
}

}  // namespace
