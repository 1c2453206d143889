// Runs of practice material on the virtual platform: what is heard is what
// is echoed (prosigns as one character), --groups counts items, --minutes
// ends at an item's end, a Koch lesson limits the characters, and the
// options that go with the material.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "core/system/errors.h"
#include "cwdrill/cwdrill_edition.h"
#include "morse/morse_edition.h"
#include "practice/koch_lesson.h"
#include "practice/run_options.h"
#include "tests/practice/practice_run.h"

namespace {

using practice_test::PracticeRun;

// What was echoed after the status, up to the bell.
std::string echoOf(const PracticeRun& run) {
  // The status must have been written, since the echo is found as what follows the line of the
  // last "freq:".
  const std::string& t = run.watch.transcript;
  std::string echo = t.substr(t.find("\r\n", t.rfind("freq:")) + 2);
  // When one of the two end marks is absent, its find gives npos, the largest value, so min takes
  // the other; with neither, the whole rest is kept.
  echo = echo.substr(0, std::min(echo.find('\x07'), echo.find("STOP in")));
  // If nothing but line ends is left, npos + 1 wraps to 0 and the echo becomes empty.
  echo.erase(echo.find_last_not_of("\r\n") + 1);
  return echo;
}

// The echo as PracticeRun::morse() writes the sounds: each character's code
// and its gap, " / " for a word gap; a prosign's letters run together.
std::string morseOf(const std::string& echo, const cwsuite::MorseAlphabet& a) {
  // Built on its own from the echo and the alphabet, this gives the tests a second account of the
  // sending to hold against the sounds. "K M" becomes "-.-  / -- ".
  std::string out;
  for (std::size_t i = 0; i < echo.size(); ++i) {
    const char c = echo[i];
    // A line end counts as one word gap: the '\r' stands for it and the '\n' adds nothing.
    if (c == '\n') continue;
    if (c == ' ' || c == '\r') {
      out += " / ";
      continue;
    }
    std::string letters(1, c);
    // A '<' with no '>' after it is looked up as a character of its own.
    if (c == '<' && echo.find('>', i) != std::string::npos) {
      letters = echo.substr(i + 1, echo.find('>', i) - i - 1);
      // The index moves to the '>', and the loop's increment then steps past it.
      i = echo.find('>', i);
    }
    // The codes are joined with no gap between them, so "<SK>" gives "...-.-" and then a single
    // character gap.
    for (char l : letters)
      out += a.code(a.lookupCharacter(static_cast<unsigned char>(l)).row);
    out += ' ';
  }
  return out;
}

// Line ends separate words just as blanks do, so the count does not depend on where the echo
// breaks its lines. An empty echo gives no words.
std::vector<std::string> wordsOf(const std::string& echo) {
  std::string spaced = echo;
  for (char& c : spaced)
    if (c == '\r' || c == '\n') c = ' ';
  std::istringstream in(spaced);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The fixed seed makes the drawn items the same on each run, which the counts and time bounds in
// the tests rely on. With the response "no" the sending does not wait for answers. Tests change
// single fields afterwards.
cwsuite::practice::RunOptions materialOptions(const char* source, int groups) {
  cwsuite::practice::RunOptions o;
  cwsuite::practice::setSource(o, source);
  cwsuite::practice::setResponse(o, "no");
  cwsuite::practice::setWordsPerMinute(o, "30");
  cwsuite::practice::setGroups(o, std::to_string(groups));
  o.materialSeed = 99;
  return o;
}

TEST(MaterialRunTest, WhatIsHeardIsWhatIsEchoedAndGroupsCountItems) {
  struct Case {
    const char* source;
    const cwsuite::practice::Edition& edition;
    int groups;
    // Calls, words and abbreviations are one word an item and an exchange is three, so 12
    // exchanges must echo 36 words.
    int wordsPerItem;  // 0: items of several words
  } cases[] = {
      {"calls", cwsuite::cwdrill::cwdrillEdition(), 30, 1},
      {"words", cwsuite::morse::morseEdition(), 40, 1},
      {"abbreviations", cwsuite::cwdrill::cwdrillEdition(), 40, 1},
      {"exchange", cwsuite::cwdrill::cwdrillEdition(), 12, 3},
      {"exchange:zone", cwsuite::morse::morseEdition(), 12, 3},
      {"qso", cwsuite::morse::morseEdition(), 2, 0},
      {"qso", cwsuite::cwdrill::cwdrillEdition(), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PracticeRun run{c.edition};
    run.options = materialOptions(c.source, c.groups);
    run.inputRedirected = true;
    // The input is at its end before the run begins; the run must still send every group asked
    // for.
    run.keys.endAt(run.clock.now());
    ASSERT_EQ(run.run(), 0);
    const std::string echo = echoOf(run);
    EXPECT_EQ(run.engine().loop().groupsSent(), c.groups);
    // The sounds are compared with the codes of the echoed text, so a character echoed but not
    // sent, or the reverse, fails here.
    EXPECT_EQ(run.morse(), morseOf(echo, c.edition.alphabet()))
        << echo;
    const std::vector<std::string> words = wordsOf(echo);
    if (c.wordsPerItem != 0) {
      EXPECT_EQ(words.size(), std::size_t(c.groups * c.wordsPerItem)) << echo;
    } else {
      // Each QSO on lines of its own, ending with the answering call's E E.
      EXPECT_EQ(std::count(words.begin(), words.end(), "CQ"), 3 * c.groups);
      EXPECT_EQ(words.back(), "E");
      EXPECT_NE(echo.find("<SK>"), std::string::npos);
    }
  }
}

TEST(MaterialRunTest, MinutesEndTheRunAtTheEndOfAnItem) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.options = materialOptions("calls", 1);
  // materialOptions() sets a group count, here 1, which would end the run after one call; without
  // it the minutes decide.
  run.options.groups.reset();
  cwsuite::practice::setMinutes(run.options, "0.5");
  EXPECT_EQ(run.run(), 0);
  const double heard = run.sound.sounds().back().endTicks;
  const double thirtySeconds = 30 * 18.2;
  // The half minute is 546 ticks at 18.2 a second. The run may go over that to finish the call in
  // hand, by less than 8 * 19 * 0.728 = 110.7 ticks, where 0.728 is the dot at 30 wpm.
  EXPECT_GE(heard, thirtySeconds);
  // Within one call of eight long characters past it.
  EXPECT_LT(heard, thirtySeconds + 8 * 19 * 0.728);
  // A call is one word, so as many words as groups means that the time limit added no partial call
  // to the count.
  EXPECT_EQ(wordsOf(echoOf(run)).size(),
            std::size_t(run.engine().loop().groupsSent()));
}

// Lesson n teaches n + 1 characters. Lesson 25 ends at Q and has 5 as its only digit, so of the
// listed calls W1AW and JA1ZZZ drop out for their 1 and DL5AN for its D, leaving K5MR and W5AW.
TEST(MaterialRunTest, AKochLessonLimitsCallsWordsAndTheCallsOfAFile) {
  struct Case {
    const char* source;
    int lesson;
    std::vector<std::string> scp;
  } cases[] = {
      {"calls", 25, {}},
      {"words", 18, {}},
      {"abbreviations", 12, {}},
      {"scp:x.scp", 25, {"W1AW", "DL5AN", "K5MR", "W5AW", "JA1ZZZ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
    run.options = materialOptions(c.source, 60);
    run.options.kochLesson = c.lesson;
    // The calls are placed straight into the options, which needs the material that setSource()
    // has already created.
    run.options.material->scpCalls = c.scp;
    // The check judges the options in combination, so it comes after the lesson and the calls are
    // set.
    cwsuite::practice::checkRunOptions(run.options);
    ASSERT_EQ(run.run(), 0);
    std::string allowed;
    const cwsuite::practice::KochLesson koch(cwsuite::cwdrill::cwdrillEdition().alphabet(),
                                    c.lesson);
    for (const std::string& k : koch.characters()) allowed += k;
    std::set<std::string> seen;
    for (const std::string& w : wordsOf(echoOf(run))) {
      EXPECT_EQ(w.find_first_not_of(allowed), std::string::npos) << w;
      seen.insert(w);
    }
    // Staying within the lesson is not enough, as one word repeated sixty times would do that too;
    // the draw must also vary.
    EXPECT_GT(seen.size(), c.scp.empty() ? 5u : 1u);
    if (!c.scp.empty()) {
      EXPECT_EQ(seen, (std::set<std::string>{"K5MR", "W5AW"}));
    }
  }
}

TEST(MaterialRunTest, ADrillOverMaterialKeepsItsItemsByKind) {
  PracticeRun run{cwsuite::cwdrill::cwdrillEdition()};
  run.options = materialOptions("scp:x.scp", 3);
  // With a single call to draw from, the items are known beforehand and the keys can be scripted
  // for all three.
  run.options.material->scpCalls = {"K5MR"};
  cwsuite::practice::setResponse(run.options, "yes");
  // The first and third right at every first try, the second with a wrong
  // key before its M.
  run.keys.typeText("K5MRK5XMRK5MR");
  run.inputRedirected = true;
  run.keys.endAt(run.clock.now());
  ASSERT_EQ(run.run(), 0);
  const cwsuite::practice::ItemStatistics& items = run.engine().record().items;
  ASSERT_EQ(items.kinds().size(), 1u);
  const cwsuite::practice::ItemKindRecord& calls = items.kinds().at("scp");
  EXPECT_EQ(calls.items, 3);
  // The X costs the second call its first-try mark even though the right M follows, but the call
  // still counts as an item and still has a first-key time.
  EXPECT_EQ(calls.rightFirst, 2);
  EXPECT_EQ(calls.firstKeyMs.size(), 3u);
  std::vector<int> ms = calls.firstKeyMs;
  std::sort(ms.begin(), ms.end());
  // The middle of the three sorted times is the median. It is read from the record because the
  // test fixes the table's layout, not the time itself.
  const std::string median = std::to_string(ms[1]);
  // The percentage is cut, not rounded: 2 of 3 shows as 66%. The median is set flush right in nine
  // columns.
  EXPECT_EQ(cwsuite::practice::formatItemTable(items),
            "items          count  right first  median ms\n"
            "scp                3       2  66%  " +
                std::string(9 - median.size(), ' ') + median + "\n");
}

// Whether an option suits the source is decided in checkRunOptions(), not in the setters, so the
// cases fill in the options first and expect the error only from the check.
TEST(MaterialRunTest, TheOptionsThatGoWithMaterialAreChecked) {
  struct Case {
    const char* name;
    std::vector<std::string> source;  // then --words, then --koch
    const char* words;
    bool cut;
    std::optional<int> koch;
    bool accepted;
  } cases[] = {
      {"words alone", {"words"}, "100", false, {}, true},
      {"words of calls", {"calls"}, "100", false, {}, false},
      {"cut exchange", {"exchange:zone"}, nullptr, true, {}, true},
      {"cut words", {"words"}, nullptr, true, {}, false},
      {"koch calls", {"calls"}, nullptr, false, 20, true},
      {"koch qso", {"qso"}, nullptr, false, 20, false},
      {"koch exchange", {"exchange"}, nullptr, false, 20, false},
      {"koch random", {"random"}, nullptr, false, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cwsuite::practice::RunOptions o;
    cwsuite::practice::setSource(o, c.source[0]);
    if (c.words) cwsuite::practice::setWords(o, c.words);
    o.cutNumbers = c.cut;
    o.kochLesson = c.koch;
    if (c.accepted) {
      EXPECT_NO_THROW(cwsuite::practice::checkRunOptions(o));
    } else {
      EXPECT_THROW(cwsuite::practice::checkRunOptions(o), cwsuite::UsageError);
    }
  }
  cwsuite::practice::RunOptions o;
  // The range of the word count is enforced by the setter itself: 0 and 501 are refused at once,
  // before any check of the whole.
  EXPECT_THROW(cwsuite::practice::setWords(o, "0"), cwsuite::UsageError);
  EXPECT_THROW(cwsuite::practice::setWords(o, "501"), cwsuite::UsageError);
  // The prefix needs a file name after it.
  EXPECT_THROW(cwsuite::practice::setSource(o, "scp:"), cwsuite::UsageError);
  cwsuite::practice::setSource(o, "scp:MASTER.SCP");
  ASSERT_TRUE(o.material);
  EXPECT_EQ(o.material->scpPath, "MASTER.SCP");
  // The same options still hold the material of the scp source, so this also shows that naming a
  // plain file clears it.
  cwsuite::practice::setSource(o, "calls.txt");
  EXPECT_FALSE(o.material) << "a file name is no material";
}

}  // namespace
