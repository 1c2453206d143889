// The statistics and their file: the table's figures, the round trip of the
// file, every kind of damage refused with the file left as it was, and the
// merge of run after run.
#include "practice/statistics_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cwdrill/cwdrill_edition.h"
#include "practice/progress_report.h"
#include "tests/support/memory_state_store.h"

namespace cwsuite::practice {
namespace {

using namespace std::chrono_literals;

// Checks how practice results are collected, turned into text, read back and added to a stored
// file. Single trials go into a Statistics object by character; formatting writes it as lines,
// parsing rebuilds it, and saving first reads what the store holds and merges the new results into
// it. Because of that read, a damaged file blocks saving as well as loading. The sample shared by
// several tests holds lesson 3, K once right and once wrong, and = right without a time. Its wrong
// keys include a two-byte key starting with a zero byte and an empty one, which need special care
// in counting and in text.
Statistics sample() {
  Statistics s;
  s.lesson = 3;
  s.record({"K", true, {}, 350ms});
  s.record({"K", false, {"M", std::string("\0H", 2), ""}, 420ms});
  s.record({"=", true, {}, std::nullopt});
  return s;
}

TEST(StatisticsTest, RecordsAndPercentiles) {
  const Statistics s = sample();
  const CharacterRecord& k = *s.find("K");
  EXPECT_EQ(k.trials, 2);
  EXPECT_EQ(k.rightFirst, 1);
  // One digit per trial, oldest first: right, then wrong.
  EXPECT_EQ(k.recent, "10");
  EXPECT_EQ(k.answerMs, (std::vector<int>{350, 420}));
  EXPECT_EQ(k.wrongKeys.at("M"), 1);
  EXPECT_EQ(k.wrongKeys.at(std::string("\0H", 2)), 1);
  EXPECT_EQ(k.wrongKeys.count(""), 0u) << "no key is no wrong key";
  EXPECT_EQ(percentile({5, 1, 4, 2, 3}, 50), 3);
  // The result is a value from the list, not one interpolated between two: 90% of ten values is
  // the ninth, 9. The call before shows that the input need not be sorted.
  EXPECT_EQ(percentile({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90), 9);
  EXPECT_EQ(percentile({7}, 90), 7);
  EXPECT_EQ(percentile({}, 50), std::nullopt);
  // Only the last twenty results are kept.
  Statistics many;
  // The five right answers come first, so they are the ones pushed out of the window of twenty,
  // leaving only zeros. The trial count still covers all 25.
  for (int i = 0; i < 25; ++i) many.record({"E", i < 5, {}, {}});
  EXPECT_EQ(many.find("E")->recent, std::string(20, '0'));
  EXPECT_EQ(many.find("E")->trials, 25);
}

TEST(StatisticsTest, TableShowsEachCharacter) {
  const std::string table = formatTable(sample());
  // With the two times 350 and 420, the 50% figure is the first and the 90% figure the second. The
  // key with the zero byte is shown by its code, since it can't be printed.
  EXPECT_NE(table.find("K          2       1  50%        350     420  <0048>x1 Mx1"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("=          1       1 100%          -       -  -"),
            std::string::npos)
      << table;
}

TEST(StatisticsFileTest, RoundTripsWhatItKeeps) {
  const Statistics s = sample();
  const std::string text = formatStatistics(s);
  EXPECT_EQ(text.substr(0, text.find('\n')), "cwsuite statistics 2");
  const Statistics back = parseStatistics(text);
  // Comparing the text of both objects covers everything the file holds without naming each field.
  EXPECT_EQ(formatStatistics(back), text);
  EXPECT_EQ(back.lesson, 3);
  EXPECT_EQ(back.find("K")->wrongKeys, s.find("K")->wrongKeys);
}

TEST(StatisticsFileTest, KeepsTheHistoryReadably) {
  Statistics s = sample();
  Statistics run;
  run.record({"K", true, {}, 300ms});
  run.record({",", false, {":"}, 1600ms});
  // Adding a session leaves the totals alone: K still has 2 trials in its char line below, though
  // the session saw it once more.
  s.sessions.push_back(sessionOf(run, "2027-01-02T20:15", 3, 4.5));
  const std::string text = formatStatistics(s);
  // The comma must be escaped because it separates list entries, and the zero byte because it
  // isn't readable. Each seen line belongs to the session line above it.
  EXPECT_EQ(text,
            "cwsuite statistics 2\n"
            "lesson 3\n"
            "char = 1 1 1 - -\n"
            "char K 2 1 10 350,420 \\x00H:1,M:1\n"
            "session 2027-01-02T20:15 3 4.50\n"
            "seen \\x2c 1 0 1600\n"
            "seen K 1 1 300\n");
  const Statistics back = parseStatistics(text);
  EXPECT_EQ(formatStatistics(back), text);
  ASSERT_EQ(back.sessions.size(), 1u);
  EXPECT_EQ(back.sessions[0].characters.at(",").answerMs, std::vector<int>{1600});
  // The history grows run by run.
  Statistics later;
  later.sessions.push_back(sessionOf(run, "2027-01-03T08:00", 4, 1));
  Statistics merged = back;
  // Merging appends the later session after the ones already there, so the history stays in order
  // of the runs.
  merged.merge(later);
  ASSERT_EQ(merged.sessions.size(), 2u);
  EXPECT_EQ(merged.sessions[1].lesson, 4);
}

TEST(StatisticsFileTest, ACopyTestIsASessionWithItsScore) {
  const std::string text =
      "cwsuite statistics 2\nlesson 4\n"
      "session 2027-01-02T20:15 4 2.00\ncopy 50 46\n"
      "session 2027-01-03T20:15 4 3.25\nseen K 1 1 300\n";
  const Statistics s = parseStatistics(text);
  ASSERT_EQ(s.sessions.size(), 2u);
  // The copy line fills the session just above it, here 46 of 50, which the report shows as 92%. A
  // session without such a line has 0 sent.
  EXPECT_EQ(s.sessions[0].copySent, 50);
  EXPECT_EQ(s.sessions[0].copyRight, 46);
  EXPECT_EQ(s.sessions[1].copySent, 0);
  EXPECT_EQ(formatStatistics(s), text);
  const ProgressReport report(s, cwsuite::cwdrill::cwdrillEdition().alphabet());
  EXPECT_NE(report.text().find("2027-01-02T20:15  L4    2.0 min  copy test  92% passed"),
            std::string::npos)
      << report.text();
}

TEST(StatisticsFileTest, AFileOfTheFirstVersionStillLoads) {
  // This version writes characters as hex codes: 4b is K, 3d is =, 4d is M and 2c is the comma.
  const Statistics old = parseStatistics(
      "cwsuite statistics 1\n"
      "lesson 3\n"
      "char 4b 25 20 11110111111111111111 350,420,380 4d:2,2c:1\n"
      "char 3d 1 1 1 - -\n");
  EXPECT_EQ(old.lesson, 3);
  EXPECT_EQ(old.find("K")->trials, 25);
  EXPECT_EQ(old.find("K")->wrongKeys.at(","), 1);
  EXPECT_EQ(old.find("=")->rightFirst, 1);
  EXPECT_TRUE(old.sessions.empty());
  // Saved, it becomes the readable version with what it held.
  test_support::MemoryStateStore store;
  store.files["s"] = formatStatistics(old);
  // Merging empty statistics adds nothing, so the text shows what was held before, lesson
  // included. Only the order follows the writer: the comma now stands before M.
  saveStatistics(store, "s", Statistics{});
  EXPECT_EQ(store.files["s"],
            "cwsuite statistics 2\nlesson 3\n"
            "char = 1 1 1 - -\n"
            "char K 25 20 11110111111111111111 350,420,380 \\x2c:1,M:2\n");
}

TEST(StatisticsFileTest, DamageIsRefusedAndTheFileLeftAlone) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "not a cwsuite statistics file"},
      {"#!/bin/sh\nrm -rf /\n", "not a cwsuite statistics file"},
      {"cwsuite statistics 3\n", "version not known"},
      {"cwsuite statistics 2\nseen K 1 1 -\n", "before any session"},
      {"cwsuite statistics 2\ncopy 5 4\n", "before any session"},
      {"cwsuite statistics 2\nsession 2027-01-02T10:00 1 2\ncopy 5 6\n", "bad copy counts"},
      {"cwsuite statistics 2\nsession 2027-01-02 1 2.5\n", "bad date"},
      {"cwsuite statistics 2\nsession 2027-01-02T10:00 1 -2\n", "bad minutes"},
      {"cwsuite statistics 2\nsession 2027-01-02T10:00 1 2\nseen K 1 2 -\n",
       "more right than trials"},
      {"cwsuite statistics 2\nchar \\x4b 1 1 1 - -\n", "bad character"},  // K escaped
      {"cwsuite statistics 1\nsession 2027-01-02T10:00 1 2\n", "not a statistics line"},
      {"cwsuite statistics 1\nchar 4b 2 1 10 350\n", "line 2: a char line has 7 fields"},
      {"cwsuite statistics 1\nchar 4b 1 2 1 - -\n", "more right than trials"},
      {"cwsuite statistics 1\nchar 4 1 1 1 - -\n", "bad character"},
      {"cwsuite statistics 1\nchar zz 1 1 1 - -\n", "bad character"},
      {"cwsuite statistics 1\nchar 4b x 1 1 - -\n", "bad trials"},
      {"cwsuite statistics 1\nchar 4b 1 1 12 - -\n", "bad results"},
      {"cwsuite statistics 1\nchar 4b 1 1 1 5,-3 -\n", "bad time"},
      {"cwsuite statistics 1\nchar 4b 1 1 1 - 4d\n", "bad wrong key"},
      {"cwsuite statistics 1\nchar 4b 1 1 1 - -\nchar 4b 1 1 1 - -\n", "twice"},
      {"cwsuite statistics 1\nlesson 2\nlesson 3\n", "line 3"},
      {"cwsuite statistics 1\nhello\n", "not a statistics line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new store for each case keeps the replacement count starting from 0.
    test_support::MemoryStateStore store;
    store.files["s"] = c.text;
    try {
      loadStatistics(store, "s");
      ADD_FAILURE() << "accepted";
    } catch (const cwsuite::RunTimeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << e.what();
      // The message opens with the file's name, so the user can tell which file is meant.
      EXPECT_EQ(std::string(e.what()).substr(0, 3), "s: ");
    }
    // The new statistics are sound; the save fails because it must read the old file before
    // merging.
    EXPECT_THROW(saveStatistics(store, "s", sample()), cwsuite::RunTimeError);
    EXPECT_EQ(store.files["s"], c.text);
    EXPECT_EQ(store.replacements, 0);
  }
}

TEST(StatisticsFileTest, RunAfterRunMerges) {
  test_support::MemoryStateStore store;
  // A file that does not exist counts as empty statistics, not as damage, so a first run can save.
  EXPECT_TRUE(loadStatistics(store, "s").empty());  // none yet
  saveStatistics(store, "s", sample());
  Statistics second;
  second.record({"K", true, {}, 300ms});
  second.record({"M", false, {"K"}, 500ms});
  saveStatistics(store, "s", second);
  const Statistics merged = loadStatistics(store, "s");
  EXPECT_EQ(merged.lesson, 3);  // the second run had no lesson
  const CharacterRecord& k = *merged.find("K");
  EXPECT_EQ(k.trials, 3);
  EXPECT_EQ(k.rightFirst, 2);
  // The new result and the new time go after the stored ones, which keeps both lists oldest first:
  // "10" and "1" give "101".
  EXPECT_EQ(k.recent, "101");
  EXPECT_EQ(k.answerMs, (std::vector<int>{350, 420, 300}));
  EXPECT_EQ(merged.find("M")->wrongKeys.at("K"), 1);
  EXPECT_EQ(merged.find("=")->trials, 1);
  // One write for each save; loading writes nothing.
  EXPECT_EQ(store.replacements, 2);
}

TEST(StatisticsFileTest, CountsStopAtTheLargestRatherThanWrap) {
  Statistics big = parseStatistics(
      "cwsuite statistics 1\nchar 4b 2147483647 2147483000 1 - 4d:2147483647\n");
  // The trials already stand at the largest int, so these 5 and the one recorded next must leave
  // them there. The right answers still have room and add up exactly: 2147483000 + 5 + 1 =
  // 2147483006.
  big.merge(parseStatistics(
      "cwsuite statistics 1\nchar 4b 5 5 1 - 4d:1\n"));
  big.record({"K", true, {"M"}, {}});
  const CharacterRecord& k = *big.find("K");
  EXPECT_EQ(k.trials, 2147483647);
  EXPECT_EQ(k.rightFirst, 2147483006);
  EXPECT_EQ(k.wrongKeys.at("M"), 2147483647);
  // Counts at the limit must still be accepted by the parser, or a saved file could not be loaded
  // again.
  EXPECT_EQ(formatStatistics(parseStatistics(formatStatistics(big))),
            formatStatistics(big));
}

}  // namespace
}  // namespace cwsuite::practice
