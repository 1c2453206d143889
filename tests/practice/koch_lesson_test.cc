// Koch lessons and the drill statistics: the lesson's characters, the lean of
// the draw toward weak characters, the advance rule, and the answer times,
// with a scripted student who answers what was just sounded.
#include "practice/koch_lesson.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cwdrill/cwdrill_edition.h"
#include "morse/morse_edition.h"
#include "core/system/errors.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"
#include "tests/support/letters_and_digits.h"

namespace {

using practice_test::PracticeRun;
using namespace std::chrono_literals;

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s;
  return out;
}

TEST(KochLessonTest, TheFirstCharactersOfTheOrderTheEditionHas) {
  struct Case {
    const cwsuite::MorseAlphabet& alphabet;
    int lesson;
    const char* characters;
  };
  const Case cases[] = {
      {test_support::lettersAndDigits(), 1, "KM"},
      {test_support::lettersAndDigits(), 0, "KM"},
      {test_support::lettersAndDigits(), 13, "KMURESNAPTLWIJ"},  // "." passed over
      {cwsuite::cwdrill::cwdrillEdition().alphabet(), 13, "KMURESNAPTLWI."},
      {test_support::lettersAndDigits(), 500, "KMURESNAPTLWIJZFOYVG5Q92H38B47C1D60X"},
      // morse names -...- "-": matched by its code, it is taught in the
      // place of "=", and every lesson keeps the course's number.
      {cwsuite::morse::morseEdition().alphabet(), 16, "KMURESNAPTLWI.JZ-"},
      {cwsuite::morse::morseEdition().alphabet(), 20, "KMURESNAPTLWI.JZ-FOY,"},
      {cwsuite::morse::morseEdition().alphabet(), 40, "KMURESNAPTLWI.JZ-FOY,VG5/Q92H38B?47C1D60X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    const cwsuite::practice::KochLesson lesson(c.alphabet, c.lesson);
    EXPECT_EQ(joined(lesson.characters()), c.characters);
  }
}

TEST(KochLessonTest, EveryCharacterKeepsItsFloorAndNewOnesCountDouble) {
  cwsuite::practice::KochLesson lesson(test_support::lettersAndDigits(), 3);  // K M U R
  cwsuite::practice::Statistics history;
  // K missed at every try, M always right; both well known. U right but new.
  for (int i = 0; i < 30; ++i) {
    history.record({"K", false, {"X"}, 400ms});
    history.record({"M", true, {}, 400ms});
  }
  for (int i = 0; i < 5; ++i) history.record({"U", true, {}, 400ms});
  const std::vector<double> s = lesson.shares(history);
  ASSERT_EQ(s.size(), 4u);
  double sum = 0;
  for (double share : s) {
    EXPECT_GE(share, 1.0 / 8);
    sum += share;
  }
  EXPECT_NEAR(sum, 1, 1e-12);
  EXPECT_GT(s[0], 2 * s[1]);              // weak K over known M
  EXPECT_NEAR(s[2] - 1.0 / 8, 2 * (s[1] - 1.0 / 8), 1e-12);  // new U double
  EXPECT_DOUBLE_EQ(s[2], s[3]);           // U and never-tried R alike
  // The draw follows the shares: fractions below the first share give K.
  EXPECT_EQ(lesson.draw(static_cast<float>(s[0] - 1e-3), history), "K");
  EXPECT_EQ(lesson.draw(static_cast<float>(s[0] + 1e-3), history), "M");
  EXPECT_EQ(lesson.draw(0.9999f, history), "R");
}

TEST(KochLessonTest, AHeldLessonNeverAdvances) {
  cwsuite::practice::KochLesson lesson(test_support::lettersAndDigits(), 1, true);
  cwsuite::practice::Statistics history;
  for (int i = 0; i < 40; ++i) {
    history.record({"K", true, {}, {}});
    history.record({"M", true, {}, {}});
  }
  EXPECT_FALSE(lesson.advanceIfKnown(history));
  EXPECT_EQ(joined(lesson.characters()), "KM");
}

TEST(KochLessonTest, ReviewsTakeTheCharactersNamedOrTheWeakest) {
  const cwsuite::MorseAlphabet& cwdrill = cwsuite::cwdrill::cwdrillEdition().alphabet();
  EXPECT_EQ(cwsuite::practice::reviewCharacters(cwdrill, "ukU="),
            (std::vector<std::string>{"U", "K", "="}));
  EXPECT_THROW(cwsuite::practice::reviewCharacters(cwdrill, "K~"), cwsuite::UsageError);
  EXPECT_EQ(joined(cwsuite::practice::reviewCharacters(cwsuite::morse::morseEdition().alphabet(), "-a")), "-A");

  const cwsuite::practice::KochLesson lesson(cwdrill, 6);  // K M U R E S N
  cwsuite::practice::Statistics history;
  for (int i = 0; i < 20; ++i) {
    history.record({"K", true, {}, {}});
    history.record({"M", i % 2 == 0, {}, {}});   // 50 %
    history.record({"U", i % 4 != 0, {}, {}});   // 75 %
    history.record({"R", true, {}, {}});
    history.record({"E", i % 5 != 0, {}, {}});   // 80 %
    history.record({"S", true, {}, {}});
  }
  // N never tried comes first; then by share, Koch order between equals;
  // the known ones (K R S) are left out.
  EXPECT_EQ(joined(cwsuite::practice::weakestCharacters(lesson, history)), "NMUE");
  EXPECT_EQ(joined(cwsuite::practice::weakestCharacters(lesson, history, 2)), "NM");
}

TEST(KochLessonTest, OrdersByNameOrAsTheLearnersOwn) {
  const cwsuite::MorseAlphabet& cwdrill = cwsuite::cwdrill::cwdrillEdition().alphabet();
  struct Case {
    const char* order;
    int lesson;
    const char* characters;
  };
  const Case cases[] = {
      {"course", 3, "KMUR"},
      {"alphabet", 3, "ABCD"},
      {"alphabet", 27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01"},
      {"EISH5", 2, "EIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const cwsuite::practice::KochLesson lesson(cwdrill, c.lesson, false,
                                      cwsuite::practice::kochOrderOf(cwdrill, c.order));
    EXPECT_EQ(joined(lesson.characters()), c.characters);
  }
  EXPECT_EQ(cwsuite::practice::kochOrderOf(cwdrill, "alphabet").size(), 41u);
  for (const char* bad : {"g4fon", "K", "KMK", "KM~", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(cwsuite::practice::kochOrderOf(cwdrill, bad), cwsuite::UsageError);
  }
}

TEST(KochLessonTest, AdvancesOnlyWhenEveryCharacterIsKnown) {
  cwsuite::practice::KochLesson lesson(test_support::lettersAndDigits(), 1);
  cwsuite::practice::Statistics history;
  for (int i = 0; i < 20; ++i) history.record({"K", true, {}, {}});
  for (int i = 0; i < 19; ++i) history.record({"M", true, {}, {}});
  EXPECT_FALSE(lesson.advanceIfKnown(history));  // M has 19 trials
  history.record({"M", false, {"N"}, {}});
  // 20 trials, 19 of the last 20 right: known.
  EXPECT_EQ(lesson.advanceIfKnown(history), std::optional<std::string>("U"));
  EXPECT_EQ(lesson.lesson(), 2);
  EXPECT_FALSE(lesson.advanceIfKnown(history));  // U has none
  // K with 3 misses in its last 20 (85 %) holds the lesson back.
  for (int i = 0; i < 20; ++i) history.record({"U", true, {}, {}});
  for (int i = 0; i < 3; ++i) history.record({"K", false, {"X"}, {}});
  EXPECT_FALSE(lesson.advanceIfKnown(history));
}

// A student who answers every sending of a Koch run once it is sounded:
// `answer` gives the key for the character drilled and the sending's number
// within its trial (0 first); the key comes `delay` after the heard end of
// the character's last element. After `trials` right answers, Ctrl-Break.
class Student {
 public:
  Student(PracticeRun& run, std::chrono::milliseconds delay, int trials,
          std::function<std::string(const std::string&, int)> answer)
      : run_(run), delay_(delay), trials_(trials), answer_(std::move(answer)) {
    run_.keys.beforeNext = [this] { maybeAnswer(); };
  }
  // The character of each trial, in order, and the lesson while it was drilled.
  std::vector<std::string> drilled;
  std::vector<int> lessons;

 private:
  void maybeAnswer() {
    const auto& s = run_.sound.sounds();
    if (done_ || s.size() < 3 || s.size() == answeredAt_) return;
    // A new character's introduction is listened to, not answered.
    if (run_.engine().loop().introducing()) {
      answeredAt_ = s.size();
      return;
    }
    // A right answer still to be taken (a slow one comes after the repeat)
    // is the trial's last.
    if (trialsRecorded() < awaitedTrials_) {
      answeredAt_ = s.size();  // the repeat's own gap is not answered again
      return;
    }
    // The polls begin once the character gap is laid after the last element.
    const cwsuite::ElementTiming& t = run_.engine().controls().timing();
    const auto& last = s.back();
    if (last.hertz != cwsuite::kSilenceHertz ||
        std::abs(last.endTicks - last.startTicks - t.characterGap.count()) > 1e-4)
      return;
    answeredAt_ = s.size();
    const std::string character = run_.engine().loop().currentCharacter();
    if (sending_ == 0) {
      drilled.push_back(character);
      lessons.push_back(run_.engine().loop().kochLesson()->lesson());
    }
    const std::string key = answer_(character, sending_);
    const cwsuite::TimePoint heard = run_.afterTicks(s[s.size() - 3].endTicks) +
                                  run_.sound.sink().latency();
    const cwsuite::TimePoint at = std::max(heard + delay_, run_.clock.now());
    run_.keys.at(at, key);
    if (key == character) {
      sending_ = 0;
      awaitedTrials_ = trialsRecorded() + 1;
      if (++right_ == trials_) {
        run_.keys.breakAt(at + 2s);
        done_ = true;
      }
    } else {
      ++sending_;
    }
  }

  int trialsRecorded() const {
    int n = 0;
    for (const auto& [c, r] : run_.engine().record().run.characters()) n += r.trials;
    return n;
  }

  PracticeRun& run_;
  int awaitedTrials_ = 0;
  std::chrono::milliseconds delay_;
  int trials_;
  std::function<std::string(const std::string&, int)> answer_;
  std::size_t answeredAt_ = 0;
  int sending_ = 0;
  int right_ = 0;
  bool done_ = false;
};

void kochRun(PracticeRun& run, const char* lesson) {
  cwsuite::practice::setKochLesson(run.options, lesson);
  cwsuite::practice::setWordsPerMinute(run.options, "20");
  run.keys.typeText(" ");  // the introduction's key
}

TEST(KochRunTest, AnAlwaysMissedCharacterIsDrawnMoreAndHoldsTheLesson) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(run, "9");  // K M U R E S N A P T
  Student student(run, 300ms, 200, [](const std::string& c, int sending) {
    return c == "U" && sending == 0 ? std::string("0") : c;
  });
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(student.drilled.size(), 200u);
  std::map<std::string, int> draws;
  for (const auto& c : student.drilled) draws[c] += 1;
  EXPECT_EQ(draws.size(), 10u);
  const double mean = 200.0 / 10;
  EXPECT_GE(draws["U"], 2 * mean) << "U drawn " << draws["U"] << " times";
  EXPECT_EQ(run.engine().loop().kochLesson()->lesson(), 9);
  EXPECT_TRUE(run.engine().record().advances.empty());
  // The statistics saw it: U never right at the first try, "0" its wrong key.
  const cwsuite::practice::CharacterRecord* u = run.engine().record().run.find("U");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->trials, draws["U"]);
  EXPECT_EQ(u->rightFirst, 0);
  EXPECT_EQ(u->wrongKeys.at("0"), draws["U"]);
  const cwsuite::practice::CharacterRecord* k = run.engine().record().run.find("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->rightFirst, k->trials);
  EXPECT_TRUE(k->wrongKeys.empty());
}

TEST(KochRunTest, AStudentRightEveryTimeAdvancesExactlyWhenTheRuleSays) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(run, "");  // where the (empty) statistics left off: lesson 1
  Student student(run, 300ms, 150,
                  [](const std::string& c, int) { return c; });
  EXPECT_EQ(run.run(), 0);
  ASSERT_EQ(student.drilled.size(), 150u);
  // The rule, replayed over what was drilled: all right at the first try, so
  // a lesson is known once each of its characters has 20 trials.
  const std::string order = "KMURESNAPTLWI.";
  std::size_t size = 2;
  std::map<char, int> trials;
  std::vector<std::string> expectedAdvances;
  for (std::size_t i = 0; i < student.drilled.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(student.lessons[i], static_cast<int>(size) - 1);
    ASSERT_NE(order.substr(0, size).find(student.drilled[i]), std::string::npos);
    trials[student.drilled[i][0]] += 1;
    bool known = true;
    for (std::size_t j = 0; j < size; ++j) known &= trials[order[j]] >= 20;
    if (known) expectedAdvances.push_back(std::string(1, order[size++]));
  }
  EXPECT_GE(expectedAdvances.size(), 2u);
  EXPECT_EQ(run.engine().record().advances, expectedAdvances);
  // Shown in the status corner, the layout kept.
  const std::string row3 = run.screen.rowText(3);
  EXPECT_EQ(row3.substr(62, 13),
            ("koch: " + std::to_string(size - 1) + " +" +
             expectedAdvances.back() + "   ").substr(0, 13));
  EXPECT_EQ(row3.size(), 80u);
}

TEST(KochRunTest, AnswerTimesAreFromTheHeardEndOfTheCharacter) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.sound.sink().setLatency(120ms);
  kochRun(run, "4");
  Student student(run, 300ms, 30, [](const std::string& c, int) { return c; });
  EXPECT_EQ(run.run(), 0);
  int timed = 0;
  for (const auto& [character, r] : run.engine().record().run.characters()) {
    SCOPED_TRACE(character);
    for (int ms : r.answerMs) {
      EXPECT_NEAR(ms, 300, 10);
      ++timed;
    }
    EXPECT_NEAR(*cwsuite::practice::percentile(r.answerMs, 50), 300, 10);
  }
  EXPECT_EQ(timed, 30);
}

TEST(KochRunTest, AnAnswerAfterTheRepeatIsTimedFromTheFirstSoundingAndIsAMiss) {
  // A student who knows every character but always answers after the repeat
  // has begun: never right at the first try, so never advanced.
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(run, "");
  Student student(run, 1200ms, 50, [](const std::string& c, int) { return c; });
  EXPECT_EQ(run.run(), 0);
  const cwsuite::practice::PracticeRecord& record = run.engine().record();
  EXPECT_TRUE(record.advances.empty());
  EXPECT_EQ(record.run.lesson, 1);
  int trials = 0;
  for (const auto& [character, r] : record.run.characters()) {
    SCOPED_TRACE(character);
    trials += r.trials;
    EXPECT_EQ(r.rightFirst, 0);
    EXPECT_EQ(r.recent.find('1'), std::string::npos);
    // Taken at the first poll after the second sending: from the first
    // sounding, at least the 1.2 s the student took.
    for (int ms : r.answerMs) {
      EXPECT_GE(ms, 1200);
      EXPECT_LE(ms, 1700);
    }
  }
  EXPECT_EQ(trials, 50);
}

TEST(KochRunTest, AReviewDrillsItsCharactersAndLeavesTheLesson) {
  struct Case {
    const char* review;
    const char* drilled;  // every character drawn is one of these
  };
  const Case cases[] = {{"ur", "UR"}, {"", "SN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.review);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    cwsuite::practice::setReview(run.options, c.review);
    cwsuite::practice::setWordsPerMinute(run.options, "20");
    run.keys.typeText(" ");
    cwsuite::practice::Statistics history;
    history.lesson = 6;  // K M U R E S N; S and N missed, the rest known
    for (int i = 0; i < 20; ++i)
      for (const char* ch : {"K", "M", "U", "R", "E"}) history.record({ch, true, {}, {}});
    for (int i = 0; i < 20; ++i) history.record({"S", i % 2 == 0, {}, {}});
    run.historyForRun(history);
    Student student(run, 300ms, 60, [](const std::string& ch, int) { return ch; });
    EXPECT_EQ(run.run(), 0);
    const cwsuite::practice::PracticeRecord& record = run.engine().record();
    std::set<std::string> drawn(student.drilled.begin(), student.drilled.end());
    EXPECT_EQ(drawn.size(), std::string(c.drilled).size());
    for (const std::string& ch : drawn)
      EXPECT_NE(std::string(c.drilled).find(ch), std::string::npos) << ch;
    EXPECT_TRUE(record.advances.empty());
    EXPECT_TRUE(record.review);
    EXPECT_EQ(record.run.lesson, 0);  // the lesson reached is left as it was
  }
}

TEST(KochRunTest, EachNewCharacterIsIntroducedThreeTimesWithItsName) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(run, "");
  Student student(run, 300ms, 60, [](const std::string& c, int) { return c; });
  EXPECT_EQ(run.run(), 0);
  ASSERT_FALSE(run.engine().record().advances.empty());
  EXPECT_EQ(run.engine().record().advances.front(), "U");
  // K and M, new to a first run, come first; U once it joins.
  const std::string morse = run.morse();
  const std::string introduced = "-.-  / -.-  / -.-  / --  / --  / --  / ";
  EXPECT_EQ(morse.substr(0, introduced.size()), introduced);
  EXPECT_NE(morse.find("..-  / ..-  / ..-  / "), std::string::npos);
  for (const char* shown : {"New: K  -.-", "New: M  --", "New: U  ..-"})
    EXPECT_TRUE(run.wrote(std::string(shown) + std::string(40 - std::strlen(shown), ' ')))
        << shown;
  // The note is gone once the drill goes on.
  EXPECT_EQ(run.row(3).substr(0, 40), std::string(40, ' '));
  // A second run meets nothing new: no introduction.
  PracticeRun again{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(again, "");
  again.historyForRun(run.engine().record().history);
  Student next(again, 300ms, 3, [](const std::string& c, int) { return c; });
  EXPECT_EQ(again.run(), 0);
  EXPECT_FALSE(again.wrote("New: "));
}

TEST(KochRunTest, ALearnersOwnOrderIsTaughtAndAdvancedInTurn) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  kochRun(run, "");
  run.options.kochOrder = "EISH5";
  Student student(run, 300ms, 80, [](const std::string& c, int) { return c; });
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(student.drilled.front() == "E" || student.drilled.front() == "I", true);
  EXPECT_EQ(run.engine().record().advances.front(), "S");
  for (const std::string& c : student.drilled)
    EXPECT_NE(std::string("EISH5").find(c), std::string::npos) << c;
}

TEST(KochRunTest, ALessonGivenIsHeldAsAReviewAndTheLessonReachedKept) {
  struct Case {
    const char* lesson;
    int saved;
    int drilled;
    bool advances;
  };
  const Case cases[] = {
      {"2", 9, 2, false},  // below the saved lesson: held, not climbed
      {"4", 0, 4, false},  // none saved: held all the same
      {"", 3, 3, true},    // not given: from the saved lesson, by the rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    kochRun(run, c.lesson);
    cwsuite::practice::Statistics history;
    history.lesson = c.saved;
    run.historyForRun(history);
    Student student(run, 300ms, 200, [](const std::string& ch, int) { return ch; });
    EXPECT_EQ(run.run(), 0);
    const cwsuite::practice::PracticeRecord& record = run.engine().record();
    EXPECT_EQ(student.lessons.front(), c.drilled);
    EXPECT_EQ(!record.advances.empty(), c.advances);
    EXPECT_EQ(record.review, c.lesson[0] != '\0');
    // What the run leaves to merge into the file: no lesson for a review.
    cwsuite::practice::Statistics saved = history;
    saved.merge(record.run);
    if (c.advances) {
      EXPECT_EQ(saved.lesson, c.drilled + static_cast<int>(record.advances.size()));
    } else {
      EXPECT_EQ(student.lessons.back(), c.drilled);
      EXPECT_EQ(saved.lesson, c.saved);
    }
  }
}

}  // namespace
