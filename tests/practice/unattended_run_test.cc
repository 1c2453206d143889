// Runs whose set-up is answered on the command line and random runs that end
// by themselves: the questions as if typed, the limits, the end of input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "morse/morse_edition.h"
#include "practice/random_groups.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

// The echoed practice: what was written after the status up to the bell's
// line end, one string.
std::string practiceEcho(const PracticeRun& run) {
  const std::string& t = run.watch.transcript;
  const std::size_t status = t.rfind("freq:");
  std::string echo = t.substr(t.find("\r\n", status) + 2);
  echo = echo.substr(0, echo.find("STOP in line"));
  while (echo.size() >= 4 && echo.substr(echo.size() - 4) == "\r\n\r\n")
    echo.resize(echo.size() - 2);
  return echo;
}

int echoedLetters(const std::string& echo) {
  int letters = 0;
  for (char c : echo) letters += (c != ' ' && c != '\r' && c != '\n');
  return letters;
}

cwsuite::practice::RunOptions randomOptions(const char* wpm) {
  cwsuite::practice::RunOptions o;
  cwsuite::practice::setSource(o, "random");
  cwsuite::practice::setResponse(o, "no");
  cwsuite::practice::setWordsPerMinute(o, wpm);
  return o;
}

TEST(UnattendedRunTest, AnswersShowAsIfTyped) {
  // The same set-up typed at the keys and given as options writes the same.
  PracticeRun typed{cwsuite::cwdrill::cwdrillEdition()};
  typed.typeAhead(" ", {"random", "no", "30"});
  typed.keys.breakAt(typed.afterTicks(40));
  ASSERT_EQ(typed.run(), 0);

  PracticeRun given{cwsuite::cwdrill::cwdrillEdition()};
  given.options = randomOptions("30");
  given.keys.breakAt(given.afterTicks(40));
  ASSERT_EQ(given.run(), 0);

  EXPECT_TRUE(given.wrote("Your response: "));
  EXPECT_TRUE(given.wrote("(y or n) "));
  EXPECT_EQ(given.watch.transcript, typed.watch.transcript);
  EXPECT_EQ(given.sound.sounds().size(), typed.sound.sounds().size());
  EXPECT_EQ(given.engine().settings().sourceName, "random");
  EXPECT_FALSE(given.engine().settings().responseMode);
  EXPECT_EQ(given.engine().controls().timing().wordsPerMinute, 30);
}

TEST(UnattendedRunTest, EachAnswerAloneLeavesTheOthersToTheKeys) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  cwsuite::practice::setWordsPerMinute(run.options, "25");
  run.files.add("MORSE.TXT", "e");
  run.typeAhead(" ", {""});  // the introduction's key, then the source
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.engine().settings().sourceName, "MORSE.TXT");
  EXPECT_EQ(run.engine().settings().typedKey, " ");
  EXPECT_TRUE(run.wrote("words per minute: "));
  EXPECT_EQ(run.engine().controls().timing().wordsPerMinute, 25);
  EXPECT_EQ(run.morse(), ". ");
}

TEST(UnattendedRunTest, GroupsEndTheRunWithTheEndStepsOfAFile) {
  struct Case {
    const cwsuite::practice::Edition& edition;
    int groups;
    bool stopReport;
  };
  const Case cases[] = {{cwsuite::cwdrill::cwdrillEdition(), 3, false},
                        {cwsuite::cwdrill::cwdrillEdition(), 14, false},
                        {cwsuite::morse::morseEdition(), 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups);
    PracticeRun run{c.edition};
    run.options = randomOptions("30");
    cwsuite::practice::setGroups(run.options, std::to_string(c.groups));
    run.inputRedirected = true;
    run.keys.endAt(run.clock.now());  // no keyboard input at all
    EXPECT_EQ(run.run(), 0);
    const std::string echo = practiceEcho(run);
    EXPECT_EQ(echoedLetters(echo), 5 * c.groups) << echo;
    EXPECT_EQ(run.engine().loop().groupsSent(), c.groups);
    // The bell once every sound has finished, the last group without the
    // space that would follow it.
    ASSERT_EQ(run.watch.bells.size(), 1u);
    EXPECT_GE(run.ticksAt(run.watch.bells[0]),
              run.sound.sounds().back().endTicks - 1e-6);
    ASSERT_GE(echo.size(), 3u);
    EXPECT_EQ(echo.substr(echo.size() - 2), "\r\n");
    EXPECT_NE(echo[echo.size() - 3], ' ') << "no space before the bell";
    EXPECT_EQ(run.wrote("STOP in line"), c.stopReport);
  }
}

TEST(UnattendedRunTest, MinutesEndTheRunAtTheEndOfAGroup) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.options = randomOptions("20");
  cwsuite::practice::setMinutes(run.options, "0.5");
  EXPECT_EQ(run.run(), 0);
  const int groups = run.engine().loop().groupsSent();
  const double heard = run.sound.sounds().back().endTicks;
  const double thirtySeconds = 30 * 18.2;
  // Past half a minute, by less than one group of five long characters
  // (at most 19 units each) and its gap.
  EXPECT_GE(heard, thirtySeconds);
  EXPECT_LT(heard, thirtySeconds + 6 * 19 * 1.092);
  EXPECT_EQ(echoedLetters(practiceEcho(run)), 5 * groups);
  EXPECT_EQ(run.watch.bells.size(), 1u);
}

TEST(UnattendedRunTest, EndOfRedirectedInputEndsARandomRun) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.inputRedirected = true;
  run.typeAhead(" ", {"random", "n", "20"});
  run.keys.endAt(run.afterTicks(100));
  EXPECT_EQ(run.run(), 0);
  // Ended soon after the input did, with what was laid finished.
  EXPECT_LT(run.ticksNow(), 100 + 30);
  EXPECT_GT(run.sound.sounds().size(), 0u);
  EXPECT_FALSE(run.wrote("*Break*"));
}

TEST(UnattendedRunTest, AnswersWaitingAtTheEndOfInputAreTakenFirst) {
  // A random drill whose answers were all typed ahead: every one of them is
  // used before the end of the input ends the run.
  const std::string answers = "abcdefgh";
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.inputRedirected = true;
  run.typeAhead(" ", {"random", "y", "20"});
  run.keys.typeText(answers);
  run.keys.endAt(run.clock.now());
  EXPECT_EQ(run.run(), 0);
  EXPECT_TRUE(run.engine().settings().responseMode);
  int wrongTones = 0;
  for (const auto& sound : run.sound.sounds()) wrongTones += sound.hertz == 2000;
  // Each key either drew the high tone or was the right answer, echoed.
  EXPECT_EQ(wrongTones + echoedLetters(practiceEcho(run)),
            static_cast<int>(answers.size()));
  EXPECT_FALSE(run.wrote("*Break*"));
}

TEST(UnattendedRunTest, ToneSetsTheStartPitch) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  cwsuite::practice::setToneFrequency(run.options, "800");
  run.setUpFile("", "e", "20");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.sound.sounds().front().hertz, 800);
  EXPECT_NE(run.row(2).find("freq:  800"), std::string::npos);
}

TEST(RunOptionsTest, RefusesValuesOutsideTheirBounds) {
  using Setter = void (*)(cwsuite::practice::RunOptions&, std::string_view);
  struct Case {
    Setter set;
    const char* value;
    bool accepted;
  };
  const Case cases[] = {
      {cwsuite::practice::setSource, "", false},      {cwsuite::practice::setSource, "a.txt", true},
      {cwsuite::practice::setResponse, "yes", true},  {cwsuite::practice::setResponse, "no", true},
      {cwsuite::practice::setResponse, "y", false},   {cwsuite::practice::setResponse, "", false},
      {cwsuite::practice::setWordsPerMinute, "1", true},
      {cwsuite::practice::setWordsPerMinute, "12.5", true},
      {cwsuite::practice::setWordsPerMinute, "0.5", false},
      {cwsuite::practice::setWordsPerMinute, "20x", false},
      {cwsuite::practice::setWordsPerMinute, "1000", false},
      {cwsuite::practice::setWordsPerMinute, "", false},
      {cwsuite::practice::setToneFrequency, "37", true},
      {cwsuite::practice::setToneFrequency, "36.4", false},
      {cwsuite::practice::setToneFrequency, "32766", true},
      {cwsuite::practice::setToneFrequency, "32767", false},
      {cwsuite::practice::setToneFrequency, "nan", false},
      {cwsuite::practice::setGroups, "1", true},      {cwsuite::practice::setGroups, "0", false},
      {cwsuite::practice::setGroups, "-3", false},    {cwsuite::practice::setGroups, "2.5", false},
      {cwsuite::practice::setMinutes, "0.1", true},   {cwsuite::practice::setMinutes, "0", false},
      {cwsuite::practice::setMinutes, "inf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    cwsuite::practice::RunOptions options;
    if (c.accepted) {
      EXPECT_NO_THROW(c.set(options, c.value));
    } else {
      EXPECT_THROW(c.set(options, c.value), cwsuite::UsageError);
    }
  }
}

TEST(UnattendedRunTest, AGroupSeedRepeatsTheGroupsAndTheClockNoLongerMatters) {
  // The groups echoed by a random run of 4 groups, seeded as given, at a
  // time of day.
  const auto groups = [](std::optional<std::uint64_t> seed, const char* time) {
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.options = randomOptions("30");
    cwsuite::practice::setGroups(run.options, "4");
    run.options.groupSeed = seed;
    run.timeOfDay.set(time);
    EXPECT_EQ(run.run(), 0);
    return run.row(4);
  };
  const std::string seven = groups(7, "12:00:00");
  EXPECT_EQ(echoedLetters(seven), 20);
  EXPECT_EQ(groups(7, "12:00:31"), seven);
  EXPECT_NE(groups(8, "12:00:00"), seven);
  EXPECT_NE(groups(std::uint64_t{7} << 40, "12:00:00"), seven);
  // Without a seed the seconds of the time of day still choose the groups.
  EXPECT_EQ(groups({}, "11:59:31"), groups({}, "12:00:31"));
  EXPECT_NE(groups({}, "12:00:31"), groups({}, "12:00:32"));
}

}  // namespace
