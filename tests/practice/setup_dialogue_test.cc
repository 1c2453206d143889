// The cwdrill set-up dialogue: the introduction, the answers to the source
// question in all their forms, the response question, the speed, a file that
// cannot be opened, and Ctrl-Break before the practice.
#include <gtest/gtest.h>

#include "core/console/number_format.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/setup_dialogue.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

// Both prompts end in a blank, and the answer or *Break* follows on the same row, so the row
// checks below can join the two strings directly.
constexpr const char* kResponsePrompt =
    "Type in each character in response to sound? (y or n) ";
constexpr const char* kSpeedPrompt = "Enter keying speed in words per minute: ";

// The special words count in all lower or all upper case; "Keyboard" and "Random" are taken as
// file names. The response question is left out for the keyboard and for MORSE.TXT in upper case,
// yet asked for morse.txt.
TEST(CwdrillSetupTest, SourceAnswersInEveryForm) {
  enum class Source { kFile, kKeyboard, kRandom };
  struct Case {
    const char* answer;
    bool asksResponse;
    Source source;
    // The name kept in the settings: one fixed name for the keyboard forms, otherwise the answer
    // with its outer blanks removed.
    const char* sourceName;
  };
  const Case cases[] = {
      {"", false, Source::kFile, "MORSE.TXT"},
      {"MORSE.TXT", false, Source::kFile, "MORSE.TXT"},
      {"morse.txt", true, Source::kFile, "morse.txt"},
      {"k", false, Source::kKeyboard, "kybd:"},
      {"K", false, Source::kKeyboard, "kybd:"},
      {"keyboard", false, Source::kKeyboard, "kybd:"},
      {"KEYBOARD", false, Source::kKeyboard, "kybd:"},
      {"kybd:", false, Source::kKeyboard, "kybd:"},
      {"Keyboard", true, Source::kFile, "Keyboard"},
      {"random", true, Source::kRandom, "random"},
      {"RANDOM", true, Source::kRandom, "RANDOM"},
      {"  random  ", true, Source::kRandom, "random"},
      {"Random", true, Source::kFile, "Random"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    // All four files exist in each case, so a name matched wrongly would show in the list of
    // opened files and not as a failed open.
    for (const char* name : {"MORSE.TXT", "morse.txt", "Keyboard", "Random"})
      run.files.add(name, "");
    // The answers must match the questions actually asked: with a needless "y" here, that letter
    // would go to the speed question.
    std::vector<std::string> answers{c.answer};
    if (c.asksResponse) answers.push_back("y");
    answers.push_back("20");
    run.typeAhead(" ", answers);
    // Random characters have no end of their own, so Ctrl-Break stops the run after 50 ticks.
    if (c.source == Source::kRandom) run.keys.breakAt(run.afterTicks(50));
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.wrote(kResponsePrompt), c.asksResponse);
    EXPECT_EQ(run.engine().settings().sourceName, c.sourceName);
    EXPECT_EQ(run.engine().settings().randomSource, c.source == Source::kRandom);
    // The answer is "y" wherever the question is asked, so the mode is on in just those cases.
    EXPECT_EQ(run.engine().settings().responseMode, c.asksResponse);
    EXPECT_EQ(run.engine().settings().wordsPerMinute, 20);
    if (c.source == Source::kFile) {
      EXPECT_EQ(run.files.opened(), std::vector<std::string>{c.sourceName});
    } else {
      EXPECT_TRUE(run.files.opened().empty());
    }
    // The time of day is read once, for the random source, and not at all for the others.
    EXPECT_EQ(run.timeOfDay.calls(), c.source == Source::kRandom ? 1 : 0);
  }
}

// A yes may be in either case and have blanks before it. The typed key ends up holding the answer
// itself, without those blanks.
TEST(CwdrillSetupTest, ResponseAnswers) {
  struct Case {
    const char* answer;
    bool responseMode;
    const char* typedKey;
  };
  const Case cases[] = {{"y", true, "y"},  {"yes", true, "yes"},
                        {"   y", true, "y"}, {"Y", true, "Y"},
                        {"YES", true, "YES"}, {"n", false, "n"},
                        {"N", false, "N"}, {"", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.setUpFile("drill.txt", "", "20", c.answer);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.engine().settings().responseMode, c.responseMode);
    EXPECT_EQ(run.engine().settings().typedKey, c.typedKey);
  }
}

TEST(CwdrillSetupTest, SpeedIsTakenAsTyped) {
  struct Case {
    // More than one answer where the first is no number: "fast" brings "Redo from start", and 25
    // is then taken.
    std::vector<std::string> answers;
    float wordsPerMinute;
    bool redo;
  };
  const Case cases[] = {
      {{"12.5"}, 12.5f, false},
      {{""}, 0, false},
      {{"-3"}, -3, false},
      {{"fast", "25"}, 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.front());
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    std::vector<std::string> answers{""};
    // MORSE.TXT asks no response question, so the speed answers follow the source answer at once.
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    run.files.add("MORSE.TXT", "e");
    run.typeAhead(" ", answers);
    EXPECT_EQ(run.run(), 0);
    // The setting keeps even -3 as typed; the lower bound of 1 applies to the timing alone.
    EXPECT_EQ(run.engine().settings().wordsPerMinute, c.wordsPerMinute);
    EXPECT_EQ(run.wrote("Redo from start"), c.redo);
    // The status shows the speed exactly as typed.
    EXPECT_TRUE(run.wrote("wpm: " + cwsuite::formatNumber(c.wordsPerMinute)));
    // A speed below 1 is timed as 1 wpm: the 13 wpm dot, and a character
    // gap of 2 units of 1.68 x 79 ticks.
    if (c.wordsPerMinute < 1) {
      const auto& s = run.sound.sounds();
      // Stops here on a wrong count, before s[2] is read.
      ASSERT_EQ(s.size(), 3u);
      EXPECT_NEAR(s[0].endTicks - s[0].startTicks, 1.68, 1e-4);
      // About 265.4 ticks, some 14.6 seconds at 18.2 ticks a second.
      EXPECT_NEAR(s[2].endTicks - s[2].startTicks, 2 * 1.68 * 79, 1e-3);
    }
  }
}

TEST(CwdrillSetupTest, IntroductionAndMenuTexts) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.typeAhead(" ", {"random", "n"});
  run.keys.breakAt(run.afterTicks(1));  // at the speed prompt: the screen stays
  EXPECT_EQ(run.run(), 0);
  // Searched for in what was written, because by now the menu stands on the top rows of the
  // screen.
  EXPECT_TRUE(run.wrote(
      "\t\t   Morse Code Practice Program.\r\n\r\nThis program sounds out"));
  EXPECT_TRUE(run.wrote(
      "change the pitch of the tone.\r\n\r\nType any key to continue "));
  EXPECT_EQ(run.row(1), "Select source of practice characters. Type:");
  EXPECT_EQ(run.row(2), "           random    for random characters,");
  EXPECT_EQ(run.row(3),
            "           keyboard  to sound characters typed from keyboard,");
  EXPECT_EQ(run.row(4),
            "           MORSE.TXT (default filename for practice session),");
  EXPECT_EQ(run.row(5),
            "           or type a file name from which to read characters:");
  EXPECT_EQ(run.row(6), "");
  EXPECT_EQ(run.row(7), "Your response: random");
  EXPECT_EQ(run.row(8), std::string(kResponsePrompt) + "n");
  // The break shows straight after the prompt, on the same row.
  EXPECT_EQ(run.row(9), std::string(kSpeedPrompt) + "*Break*");
  EXPECT_TRUE(run.watch.bells.empty());
  EXPECT_TRUE(run.sound.sounds().empty());
}

TEST(CwdrillSetupTest, CtrlBreakDuringTheIntroductionEndsTheRun) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.keys.breakAt(run.afterTicks(5));
  EXPECT_EQ(run.run(), 0);
  // The break ends the run at the key prompt with status 0, and the menu is never written.
  EXPECT_EQ(run.row(20), "Type any key to continue *Break*");
  EXPECT_TRUE(run.watch.bells.empty());
  EXPECT_TRUE(run.sound.sounds().empty());
  EXPECT_FALSE(run.wrote("Select source"));
}

TEST(CwdrillSetupTest, InputEndingDuringTheSetupEndsCleanly) {
  struct Case {
    const char* name;
    const char* introKey;
    // How many answers are typed decides where the input runs dry: with none it ends at the source
    // question, with one at the speed.
    std::vector<std::string> answers;
  };
  const Case cases[] = {{"at the introduction", "", {}},
                        {"at the source question", " ", {}},
                        {"at the speed prompt", " ", {""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.files.add("MORSE.TXT", "e");
    run.typeAhead(c.introKey, c.answers);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.sound.sounds().empty());
    EXPECT_TRUE(run.watch.bells.empty());
    // The end of input is told apart from Ctrl-Break, which also ends with status 0 but writes its
    // mark.
    EXPECT_FALSE(run.wrote("*Break*"));
  }
}

TEST(CwdrillSetupTest, ArrowKeyAtTheIntroductionContinuesLikeAnyKey) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.keys.type(cwsuite::scanKey(cwsuite::scan::kUp));
  run.files.add("MORSE.TXT", "");
  // Enter alone takes the default file, then 20 is the speed.
  run.keys.typeText("\r20\r");
  EXPECT_EQ(run.run(), 0);
  // The arrow reached the key reader: no trap is armed yet.
  EXPECT_EQ(run.engine().settings().typedKey, cwsuite::scanKey(cwsuite::scan::kUp));
  // Taken as a live control, the up arrow would have raised 600 to 662.4.
  EXPECT_EQ(run.engine().controls().toneFrequency(), 600);
  EXPECT_TRUE(run.wrote("Select source"));
}

TEST(CwdrillSetupTest, FileThatCannotBeOpenedIsReportedAndFails) {
  struct Case {
    const char* name;
    const char* report;
  };
  const Case cases[] = {{"missing.txt", "File not found"},
                        {"no/dir.txt", "Path not found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.files.failWith("no/dir.txt", "Path not found");
    run.typeAhead(" ", {c.name, "n", "20"});
    // Unlike a break or the end of input, a failed open ends with status 1.
    EXPECT_EQ(run.run(), 1);
    EXPECT_TRUE(run.wrote(std::string("\r\n") + c.report + "\r\n"));
    // The file is opened after the response question and before the speed is asked, so the 20
    // typed ahead is never used.
    EXPECT_FALSE(run.wrote(kSpeedPrompt));
    EXPECT_TRUE(run.sound.sounds().empty());
    // The report stands on a line of its own below the question.
    EXPECT_EQ(run.row(8), std::string(kResponsePrompt) + "n");
    EXPECT_EQ(run.row(9), c.report);
  }
}

}  // namespace

namespace {

// The dialogue alone on a console: what it hands back, and nothing sounded.
TEST(SetupDialogueTest, AloneOnAConsoleItFillsOneSettingsValue) {
  cwsuite::ManualClock clock;
  test_support::ScriptedKeyInput keys{clock};
  cwsuite::Keyboard keyboard{clock, keys};
  cwsuite::Screen screen;
  cwsuite::practice::PracticeConsole console{screen, keyboard, clock};
  test_support::MemoryFileSystem files;
  test_support::FixedTimeOfDay timeOfDay{"12:00:37"};
  // The blank answers the introduction, and three lines follow for the source, the response and
  // the speed.
  keys.typeText(" random\ryes\r17\r");
  cwsuite::practice::PracticeSettings settings;
  cwsuite::practice::SetupDialogue(cwsuite::cwdrill::cwdrillEdition(), console, files, timeOfDay)
      .run(settings);
  EXPECT_EQ(settings.sourceName, "random");
  EXPECT_TRUE(settings.randomSource);
  EXPECT_TRUE(settings.responseMode);
  EXPECT_FALSE(settings.kochSource);
  EXPECT_EQ(settings.wordsPerMinute, 17);
  EXPECT_EQ(settings.typedKey, "yes");
  EXPECT_EQ(settings.practiceFile, nullptr);
  std::uint32_t seeded = cwsuite::practice::kRandomStartState;
  // The seed is the seconds of the fixed time, 12:00:37. The expected state is worked out by the
  // same function, and the second check makes sure that seeding moved it from its start value.
  cwsuite::practice::seedRandom(seeded, 37);
  EXPECT_EQ(settings.randomState, seeded);
  EXPECT_NE(settings.randomState, cwsuite::practice::kRandomStartState);
  EXPECT_TRUE(files.opened().empty());
  // Each key typed was taken, so the dialogue stopped reading exactly after the speed.
  EXPECT_EQ(keys.remaining(), 0u);
}

}  // namespace
