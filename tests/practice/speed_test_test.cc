// The speed test: its rules, a whole test on the virtual platform (what is
// heard at which speed, what is shown), and the best scores file.
#include "practice/speed_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/best_scores.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"
#include "tests/support/memory_state_store.h"

namespace {

using cwsuite::practice::SpeedTest;

// Drives the speed test at three levels: the scoring object alone, a whole run on the virtual
// platform, and the file that keeps the best results. A test object takes a sent item with the
// typed answer, returns the points, and moves its speed by 2 wpm for the next item, so the order
// of answers decides each score. The whole run feeds the same rules through typed keys and checks
// tones, prompts and the stored record against one another. The file tests share an in-memory
// store whose text and replacement count show whether a refused save touched anything. The last
// test checks which options may be combined with a speed test.
TEST(SpeedTestTest, RightRaisesTheSpeedAndScoresLengthTimesSpeedWrongLowers) {
  SpeedTest test(20, "calls", 6);
  struct Step {
    const char* item;
    const char* typed;
    int points;
    float speedAfter;
  } steps[] = {
      {"DL1ABC", "dl1abc", 6 * 20, 22},    // case does not count
      {"W1AW/P", " W1AW/P ", 6 * 22, 24},  // nor blanks at the ends
      {"K1AB", "K1A", 0, 22},
      {"73 <SK>", "73 SK", 3 * 22, 24},    // a prosign is one character
      {"OH2BH", "", 0, 22},
      {"G4ABC", "G4ABD", 0, 20},
  };
  // One object takes all six answers, so each row starts at the speed the row before left. The
  // third row, for example, is sent at 24 and, being wrong, leaves 22 for "73 <SK>", which scores
  // 3 * 22 = 66.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.item);
    EXPECT_EQ(test.answer(s.item, s.typed), s.points);
    EXPECT_FLOAT_EQ(test.speed(), s.speedAfter);
  }
  EXPECT_TRUE(test.finished());
  EXPECT_EQ(test.result().right, 3);
  EXPECT_EQ(test.result().items, 6);
  EXPECT_EQ(test.result().score, 120 + 132 + 66);
  // The speed reached 24 twice, but both items sent at 24 were missed. The top speed counts only
  // items answered right, so it stays 22.
  EXPECT_FLOAT_EQ(test.result().topSpeed, 22);
}

TEST(SpeedTestTest, TheSpeedStaysWithinItsBounds) {
  SpeedTest slow(6, "words", 3);
  slow.answer("A", "B");
  slow.answer("A", "B");
  EXPECT_FLOAT_EQ(slow.speed(), cwsuite::practice::kSlowestTestSpeed);
  // Starting 1 wpm under the limit makes a full step of 2 overshoot, so the speed must be cut to
  // the limit itself rather than left where it was.
  SpeedTest fast(cwsuite::practice::kFastestTestSpeed - 1, "words", 3);
  fast.answer("A", "A");
  EXPECT_FLOAT_EQ(fast.speed(), cwsuite::practice::kFastestTestSpeed);
}

// A whole test of one call on the virtual platform: answers typed ahead.
struct TestRun {
  explicit TestRun(const std::string& answers) {
    cwsuite::practice::setSource(run.options, "scp:calls.scp");
    // With a single call to choose from, each item is K5MR, so the answers and the expected tones
    // can be written down beforehand.
    run.options.material->scpCalls = {"K5MR"};
    cwsuite::practice::setWordsPerMinute(run.options, "30");
    run.options.speedTest = true;
    cwsuite::practice::checkRunOptions(run.options);
    run.keys.typeText(answers);
    run.inputRedirected = true;
    // Input ends at the very moment the run starts. The run must still use up the waiting answers
    // before it heeds the end.
    run.keys.endAt(run.clock.now());
  }
  practice_test::PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
};

// Builds the typed lines in three stretches, each answer closed by a carriage return. The wrong
// ones drop the last letter of K5MR, and the two right stretches differ in case. The counts must
// add up to the 50 items of a test.
std::string answers(int right, int wrong, int rightAgain) {
  std::string a;
  for (int i = 0; i < right; ++i) a += "k5mr\r";
  for (int i = 0; i < wrong; ++i) a += "k5m\r";
  for (int i = 0; i < rightAgain; ++i) a += "K5MR\r";
  return a;
}

TEST(SpeedTestTest, AWholeTestSoundsEachItemOnceAtItsSpeedAndSumsUp) {
  TestRun t(answers(10, 3, 37));
  ASSERT_EQ(t.run.run(), 0);
  const auto& result = t.run.engine().record().speedTest;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->items, 50);
  EXPECT_EQ(result->right, 47);
  // Heard at 30 to 48 wpm, then wrong at 50, 48 and 46, then right at 44
  // to 116.
  EXPECT_FLOAT_EQ(result->topSpeed, 116);
  // Each right answer earns 4 characters times its speed: 4 * 390 = 1560 for the first ten and 4 *
  // 2960 = 11840 for the last 37, 13400 together.
  int expected = 0;
  for (int i = 0; i < 10; ++i) expected += 4 * (30 + 2 * i);
  for (int i = 0; i < 37; ++i) expected += 4 * (44 + 2 * i);
  EXPECT_EQ(result->score, expected);
  // Each item heard once: K5MR has 3 + 5 + 2 + 3 element tones; the first
  // dot (K's) at 30 wpm, the last (R's) at 116.
  std::vector<double> tones;
  // Pauses are recorded as sounds too, so they are left out before counting. The exact count also
  // shows that a wrong answer adds no tone of its own.
  for (const auto& s : t.run.sound.sounds()) {
    if (s.hertz != cwsuite::kSilenceHertz) tones.push_back(s.endTicks - s.startTicks);
  }
  ASSERT_EQ(tones.size(), 50u * 13);
  // Index 1 is the dot in dash-dot-dash. A dot lasts 1.2 / wpm seconds and the clock runs 18.2
  // ticks a second, so at 30 wpm it takes 0.04 s, or 0.728 ticks.
  EXPECT_NEAR(tones[1], 1.2 / 30 * 18.2, 1e-4);
  EXPECT_NEAR(tones.back(), 1.2 / 116 * 18.2, 1e-4);
  EXPECT_TRUE(t.run.wrote("   wrong: K5MR"));
  // The prompt names the item number and its speed: item 11 follows ten right answers (30 + 20),
  // item 14 the three wrong ones (50 - 6).
  EXPECT_TRUE(t.run.wrote("11/50 50 wpm? "));
  EXPECT_TRUE(t.run.wrote("14/50 44 wpm? "));
  EXPECT_TRUE(t.run.wrote("Right: 47 of 50   top speed: 116 wpm   score: " +
                          std::to_string(expected)));
}

TEST(SpeedTestTest, BestScoresAreKeptTenBestFirstAndADamagedFileLeftAsItIs) {
  test_support::MemoryStateStore store;
  const std::string path = "s/cwdrill.speed";
  auto score = [](int points) {
    cwsuite::practice::BestScore s;
    s.result = {points, 40, 50, 38, 20, "calls"};
    s.date = "2027-01-02";
    return s;
  };
  // The return value is the place taken, counted from 1: 700 comes in second behind 900.
  EXPECT_EQ(cwsuite::practice::saveBestScore(store, path, score(500)), 1);
  EXPECT_EQ(cwsuite::practice::saveBestScore(store, path, score(900)), 1);
  EXPECT_EQ(cwsuite::practice::saveBestScore(store, path, score(700)), 2);
  for (int i = 0; i < 8; ++i) cwsuite::practice::saveBestScore(store, path, score(800));
  // Eleven saved: the lowest is gone, an equal score stands after the older.
  const auto kept = cwsuite::practice::loadBestScores(store, path);
  ASSERT_EQ(kept.size(), cwsuite::practice::kBestScoresKept);
  EXPECT_EQ(kept.front().result.score, 900);
  EXPECT_EQ(kept.back().result.score, 700);
  // A score too low for the full list returns 0.
  EXPECT_EQ(cwsuite::practice::saveBestScore(store, path, score(100)), 0);
  // The first 52 characters end just before the source name. The file puts the 38 ahead of 40 and
  // 50, unlike the order in the struct.
  EXPECT_EQ(store.files[path].substr(0, 52),
            "cwsuite speed test 1\nbest 900 2027-01-02 38 40 50 20");
  EXPECT_EQ(cwsuite::practice::parseBestScores(store.files[path]).size(), 10u);

  // In order: another kind of file, an unknown version, a missing last field, a date in the wrong
  // form, 51 right out of 50, and a negative score.
  const char* damaged[] = {
      "cwsuite statistics 1\n",
      "cwsuite speed test 2\n",
      "cwsuite speed test 1\nbest 900 2027-01-02 38 40 50 20\n",
      "cwsuite speed test 1\nbest 900 02.01.2027 38 40 50 20 calls\n",
      "cwsuite speed test 1\nbest 900 2027-01-02 38 51 50 20 calls\n",
      "cwsuite speed test 1\nbest -9 2027-01-02 38 40 50 20 calls\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    store.files[path] = text;
    const int replaced = store.replacements;
    EXPECT_THROW(cwsuite::practice::loadBestScores(store, path), cwsuite::RunTimeError);
    try {
      // 1000 would take first place, so only the damage can keep it from being saved.
      cwsuite::practice::saveBestScore(store, path, score(1000));
      ADD_FAILURE() << "saved over it";
    } catch (const cwsuite::RunTimeError& e) {
      EXPECT_NE(std::string(e.what()).find(path + ": "), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("left as it is"), std::string::npos);
    }
    EXPECT_EQ(store.files[path], text);
    // Comparing the text alone would miss a rewrite with the same content; the count shows that no
    // write happened.
    EXPECT_EQ(store.replacements, replaced);
  }
}

TEST(SpeedTestTest, OptionsThatCannotGoWithTheTestAreRefused) {
  struct Case {
    const char* source;
    const char* response;
    bool accepted;
  } cases[] = {
      {nullptr, nullptr, true},   {"words", nullptr, true},
      {"random", nullptr, true},  {"qso", nullptr, false},
      {"MORSE.TXT", nullptr, false}, {"calls", "no", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source ? c.source : "none");
    cwsuite::practice::RunOptions o;
    o.speedTest = true;
    // The setters run outside the expectations, so each value must be acceptable alone and only
    // the combined check may refuse it.
    if (c.source) cwsuite::practice::setSource(o, c.source);
    if (c.response) cwsuite::practice::setResponse(o, c.response);
    if (c.accepted) {
      EXPECT_NO_THROW(cwsuite::practice::checkRunOptions(o));
    } else {
      EXPECT_THROW(cwsuite::practice::checkRunOptions(o), cwsuite::UsageError);
    }
  }
}

}  // namespace
