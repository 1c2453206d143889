// The copy test: the copy scored against what was sent by the best
// alignment, and a whole test run with a student who copies as it comes.
#include "practice/copy_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cwdrill/cwdrill_edition.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"

namespace {

TEST(CopyScoreTest, CharacterByCharacterAlongTheBestAlignment) {
  struct Case {
    const char* sent;
    const char* copied;
    int right;
    const char* sentLine;
    const char* copiedLine;
    const char* marks;
    bool passed;
  };
  const Case cases[] = {
      {"KM MMK", "KMMMK", 5, "KMMMK", "KMMMK", "|||||", true},
      {"KMUR", "KUR", 3, "KMUR", "K-UR", "| ||", false},   // one left out
      {"KMUR", "KMXUR", 4, "KM-UR", "KMXUR", "|| ||", false},  // one added
      {"KMURKMURKM", "KMURKMURKK", 9, "KMURKMURKM", "KMURKMURKK", "|||||||||x", true},
      {"KM", "", 0, "KM", "--", "  ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent + std::string(" / ") + c.copied);
    const cwsuite::practice::CopyScore s = cwsuite::practice::scoreCopy(c.sent, c.copied);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.sentLine, c.sentLine);
    EXPECT_EQ(s.copiedLine, c.copiedLine);
    EXPECT_EQ(s.marks, c.marks);
    EXPECT_EQ(s.passed(), c.passed);
  }
}

TEST(CopyTestRunTest, GroupsOfTheLessonCopiedAsTheyComeAreScored) {
  practice_test::PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  cwsuite::practice::setCopyTest(run.options, "1");
  cwsuite::practice::setWordsPerMinute(run.options, "20");
  run.keys.typeText(" ");
  // A student who hears every character as K: types K after each one.
  std::size_t answered = 0;
  run.keys.beforeNext = [&] {
    const auto& s = run.sound.sounds();
    const cwsuite::ElementTiming& t = run.engine().controls().timing();
    if (s.empty() || s.size() == answered || s.back().hertz != cwsuite::kSilenceHertz ||
        std::abs(s.back().endTicks - s.back().startTicks - t.characterGap.count()) > 1e-4)
      return;
    answered = s.size();
    run.keys.at(run.clock.now() + std::chrono::milliseconds(100), "k");
  };
  EXPECT_EQ(run.run(), 0);
  const auto& score = run.engine().record().copyTest;
  ASSERT_TRUE(score.has_value());
  const std::string sent = score->sentLine;
  EXPECT_EQ(sent.find('-'), std::string::npos);
  EXPECT_EQ(sent.find_first_not_of("KM"), std::string::npos) << sent;
  // About a minute of groups at 20 wpm: some 80 characters, both drawn.
  EXPECT_GT(score->sent, 50);
  EXPECT_NE(sent.find('K'), std::string::npos);
  EXPECT_NE(sent.find('M'), std::string::npos);
  EXPECT_EQ(score->right, std::count(sent.begin(), sent.end(), 'K'));
  EXPECT_EQ(score->copiedLine, std::string(sent.size(), 'K'));
  EXPECT_TRUE(run.wrote(std::to_string(score->right) + " of " +
                        std::to_string(score->places()) + " right"));
  // No repeats: each character sounded once.
  EXPECT_EQ(run.morse().find('!'), std::string::npos);
}

}  // namespace
