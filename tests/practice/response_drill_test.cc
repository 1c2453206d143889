// The response drill in whole cwdrill runs: a character is sent until the
// student types it, a wrong key gives the high tone.
#include <gtest/gtest.h>

#include "cwdrill/cwdrill_edition.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

// "A" at 20 wpm: dot, silence, dash, silence, then the gap of 2 dots.
constexpr double kSendingOfA = 1.092 * 6;
constexpr double kGapStartOfA = 1.092 * 6;
// The polls after a sending last 199 x 5 ms when no key comes.
constexpr double kPollWindow = 0.995 * 18.2;

class ResponseDrillTest : public testing::Test {
 protected:
  // Drills the file `text` at 20 wpm in response mode.
  void drill(const std::string& text) {
    run.setUpFile("drill.txt", text, "20", "y");
  }
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
};

TEST_F(ResponseDrillTest, RightKeyDuringTheSendingEndsTheDrillAfterOneSending) {
  drill("a");
  run.keys.at(run.afterTicks(1.0), "a");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".- ");
  EXPECT_EQ(run.row(4), "A");
  EXPECT_NEAR(run.ticksWhenWritten("A"), kGapStartOfA, 1e-4);
}

TEST_F(ResponseDrillTest, AnswerCases) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<cwsuite::PcKey>
        keys;  // one during each sending, the last one right
    std::string morse;
  };
  const Case cases[] = {
      {"capital accepted", "a", {"A"}, ".- "},
      {"wrong letter then right", "a", {"b", "a"}, ".- !~.- "},
      {"shifted digit is wrong", "1", {"!", "1"}, ".---- !~.---- "},
      {"function key is wrong",
       "e",
       {cwsuite::scanKey(cwsuite::scan::kF1), "e"},
       ". !~. "},
      {"space is wrong", "e", {" ", "e"}, ". !~. "},
      {"enter is wrong", "e", {"\r", "e"}, ". !~. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("drill.txt", c.text, "20", "y");
    // The first key comes during the first sending, the next one during the
    // polls after the second sending.
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      one.keys.at(one.afterTicks(0.5 + 30.0 * static_cast<double>(i)),
                  c.keys[i]);
    }
    EXPECT_EQ(one.run(), 0);
    EXPECT_EQ(one.morse(), c.morse);
    EXPECT_EQ(one.row(4), one.engine().loop().currentCharacter());
  }
}

TEST_F(ResponseDrillTest,
       WrongToneFollowsTheGapAndTheNextSendingFollowsItsSilence) {
  drill("a");
  run.keys.at(run.afterTicks(0.5), "q");
  run.keys.at(run.afterTicks(30), "a");
  EXPECT_EQ(run.run(), 0);
  const auto& s = run.sound.sounds();
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(s[5].hertz, 2000);
  EXPECT_FALSE(s[5].keyed);
  EXPECT_NEAR(s[5].startTicks, kSendingOfA + 2.184, 1e-4);
  EXPECT_NEAR(s[5].endTicks - s[5].startTicks, 2, 1e-6);
  EXPECT_EQ(s[6].hertz, cwsuite::kSilenceHertz);
  EXPECT_NEAR(s[6].endTicks - s[6].startTicks, 5, 1e-6);
  EXPECT_NEAR(s[7].startTicks, s[6].endTicks, 1e-6);
  // No key line during the high tone.
  for (const auto& [when, on] : run.sound.keyLineChanges()) {
    EXPECT_FALSE(when > s[5].startTicks - 1e-6 && when < s[6].endTicks - 1e-6);
  }
}

TEST_F(ResponseDrillTest, WithoutAKeyTheCharacterIsSentAgainAfterThePolls) {
  drill("a");
  run.keys.at(run.afterTicks(50), "a");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".- .- .- ");
  const auto& s = run.sound.sounds();
  ASSERT_EQ(s.size(), 15u);
  // Each sending starts one poll window after the gap of the one before began.
  EXPECT_NEAR(s[5].startTicks, kGapStartOfA + kPollWindow, 1e-3);
  EXPECT_NEAR(s[10].startTicks, 2 * (kGapStartOfA + kPollWindow), 1e-3);
  EXPECT_TRUE(run.watch.transcript.find("A") != std::string::npos);
  EXPECT_EQ(run.row(4), "A");
}

TEST_F(ResponseDrillTest,
       TwoWrongKeysInOneSendingAreJudgedOneAfterEachSending) {
  drill("a");
  run.keys.at(run.afterTicks(0.5), "x");
  run.keys.at(run.afterTicks(0.6), "y");
  run.keys.at(run.afterTicks(45), "a");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".- !~.- !~.- ");
}

TEST_F(ResponseDrillTest, ArrowKeysAndF9NeverCountAsAnswers) {
  drill("e");
  run.keys.at(run.afterTicks(0.5), cwsuite::scanKey(cwsuite::scan::kUp));
  run.keys.at(run.afterTicks(25), cwsuite::scanKey(cwsuite::scan::kF9));
  run.keys.at(run.afterTicks(30), "z");  // ends the pause, not an answer
  run.keys.at(run.afterTicks(60), "e");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse().find('!'), std::string::npos);
  // The pitch change applies from the next sending.
  const auto& s = run.sound.sounds();
  EXPECT_EQ(s.front().hertz, 600);
  EXPECT_EQ(s.at(3).hertz, 662);
  EXPECT_EQ(run.engine().drill().typedKey(), "E");
}

TEST_F(ResponseDrillTest, WordGapsAndSkippedCharactersAreNotDrilled) {
  drill("e f*");
  run.keys.at(run.afterTicks(0.5), "e");
  run.keys.at(run.afterTicks(12), "f");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".  / ..-. ");
  EXPECT_EQ(run.row(4), "E F");
}

TEST_F(ResponseDrillTest, EndOfRedirectedInputEndsADrillThatCanGetNoAnswer) {
  drill("ab");
  run.keys.at(run.afterTicks(0.5), "a");
  run.keys.endAt(run.afterTicks(3));
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.morse(), ".- -... ");
  EXPECT_EQ(run.row(4), "A");
  EXPECT_TRUE(run.watch.bells.empty());
}

TEST_F(ResponseDrillTest, AnswersAreTimedFromTheFirstSoundingAndRightFirstOnlyBeforeTheRepeat) {
  // The last element of "A" is heard to end 5 dots in.
  constexpr double kHeardEndOfA = 1.092 * 5;
  constexpr double kTicksPerMs = 18.2 / 1000;
  struct Case {
    const char* name;
    std::vector<std::pair<int, cwsuite::PcKey>> keys;  // ms after the heard end
    bool rightFirst;
    int answerMs;
    std::vector<std::string> wrongKeys;
  };
  const Case cases[] = {
      {"right inside the window", {{300, "a"}}, true, 300, {}},
      // After the repeat has begun: a miss, timed from the first sounding
      // (from the second it would read 281 ms).
      {"right after the repeat", {{1581, "a"}}, false, 1581, {}},
      {"wrong, then right", {{200, "b"}, {1600, "a"}}, false, 200, {"B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("drill.txt", "a", "20", "y");
    for (const auto& [ms, key] : c.keys)
      one.keys.at(one.afterTicks(kHeardEndOfA + ms * kTicksPerMs), key);
    EXPECT_EQ(one.run(), 0);
    const cwsuite::practice::CharacterRecord* a = one.engine().record().run.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->trials, 1);
    EXPECT_EQ(a->rightFirst, c.rightFirst ? 1 : 0);
    ASSERT_EQ(a->answerMs.size(), 1u);
    // The keys are taken by polls 5 ms apart.
    EXPECT_NEAR(a->answerMs[0], c.answerMs, 6);
    std::vector<std::string> wrong;
    for (const auto& [key, n] : a->wrongKeys) wrong.push_back(key);
    EXPECT_EQ(wrong, c.wrongKeys);
  }
}

TEST_F(ResponseDrillTest, AnUnfinishedTrialIsKeptWithItsWrongKeys) {
  struct Case {
    const char* name;
    bool byBreak;  // else the input ends
    std::vector<cwsuite::PcKey> wrong;
    int trials;
  };
  const Case cases[] = {
      {"wrong keys, then Ctrl-Break", true, {"x", "y"}, 1},
      {"wrong key, then the input ends", false, {"x"}, 1},
      {"no key at all, then Ctrl-Break", true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PracticeRun one{cwsuite::cwdrill::cwdrillEdition()};
    one.setUpFile("drill.txt", "a", "20", "y");
    for (std::size_t i = 0; i < c.wrong.size(); ++i)
      one.keys.at(one.afterTicks(8 + 30.0 * static_cast<double>(i)), c.wrong[i]);
    const double end = 8 + 30.0 * static_cast<double>(c.wrong.size()) + 5;
    if (c.byBreak) {
      one.keys.breakAt(one.afterTicks(end));
    } else {
      one.inputRedirected = true;
      one.keys.endAt(one.afterTicks(end));
    }
    EXPECT_EQ(one.run(), 0);
    const cwsuite::practice::Statistics& stats = one.engine().record().run;
    const cwsuite::practice::CharacterRecord* a = stats.find("A");
    if (c.trials == 0) {
      EXPECT_TRUE(stats.empty());
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->trials, 1);
    EXPECT_EQ(a->rightFirst, 0);
    EXPECT_EQ(a->recent, "0");
    int wrong = 0;
    for (const auto& [key, n] : a->wrongKeys) wrong += n;
    EXPECT_EQ(wrong, static_cast<int>(c.wrong.size()));
  }
}

}  // namespace
