// The progress report: characters worst first with Koch order between equals,
// what holds the next lesson back, the sessions over their dates, as text and
// as an SVG image.
#include "practice/progress_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cwdrill/cwdrill_edition.h"
#include "practice/statistics_file.h"

namespace cwsuite::practice {
namespace {

using namespace std::chrono_literals;

// Lesson 2 (K M U): K known, M 15 of its last 20, U new; R from a file drill.
Statistics history() {
  Statistics s;
  s.lesson = 2;
  // Index 3 is the single miss, so K ends at 19 of 20: above the 18 needed, yet not perfect, which
  // puts it before U in the worst-first order.
  for (int i = 0; i < 20; ++i) s.record({"K", i != 3, {}, 300ms});
  // Indexes 0, 4, 8, 12 and 16 are misses, 5 of 20, which leaves 15 right, three short of the 18
  // needed.
  for (int i = 0; i < 20; ++i) s.record({"M", i % 4 != 0, {}, 800ms});
  // All four are right but too few: U is held back by its trial count, a different reason from
  // M's.
  for (int i = 0; i < 4; ++i) s.record({"U", true, {}, 1200ms});
  for (int i = 0; i < 2; ++i) s.record({"R", false, {"K"}, 2500ms});
  Statistics first;
  first.record({"K", true, {}, 500ms});
  first.record({"M", false, {}, 900ms});
  s.sessions.push_back(sessionOf(first, "2027-01-01T19:00", 1, 3));
  Statistics second;
  // The first of the four is missed, which gives 3 of 4, the 75% in the session's text line.
  for (int i = 0; i < 4; ++i) second.record({"K", i != 0, {}, 400ms});
  s.sessions.push_back(sessionOf(second, "2027-01-02T19:30", 2, 5.5));
  return s;
}

// The shares right are R 0%, M 75%, K 95% and U 100%, and the rows must come in that order, not in
// the order of recording.
TEST(ProgressReportTest, WorstFirstAndWhatHoldsTheNextLessonBack) {
  const ProgressReport report(history(), cwsuite::cwdrill::cwdrillEdition().alphabet());
  EXPECT_EQ(report.lesson(), 2);
  EXPECT_EQ(report.next(), "R");
  struct Row {
    const char* character;
    int right;
    int of;
    int medianMs;
    const char* blocks;
  };
  const Row rows[] = {
      {"R", 0, 2, 2500, ""},  // not in the lesson: nothing to hold back
      {"M", 15, 20, 800, "M: 15 of the last 20 right, needs 18"},
      {"K", 19, 20, 300, ""},
      {"U", 4, 4, 1200, "U: 4 trials, needs 20"},
  };
  ASSERT_EQ(report.characters().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].character);
    const ProgressReport::CharacterRow& r = report.characters()[i];
    EXPECT_EQ(r.character, rows[i].character);
    EXPECT_EQ(r.rightOfLast, rows[i].right);
    EXPECT_EQ(r.lastCount, rows[i].of);
    EXPECT_EQ(r.medianMs, rows[i].medianMs);
    EXPECT_EQ(r.blocks, rows[i].blocks);
  }
  ASSERT_EQ(report.sessions().size(), 2u);
  EXPECT_EQ(report.sessions()[1].trials, 4);
  EXPECT_EQ(report.sessions()[1].rightFirst, 3);

  const std::string text = report.text();
  EXPECT_NE(text.find("Koch lesson 2, next R"), std::string::npos) << text;
  // The first bar has 20 places, and 15 of 20 fills 15 of them; the second has 15 places, and 800
  // ms fills 8.
  EXPECT_NE(text.find("M     ###############-----  15/20  75%    ########-------   800 ms"),
            std::string::npos)
      << text;
  // One search over consecutive lines also fixes their order: M directly under the heading, then
  // U, with no line for R or K before or between them.
  EXPECT_NE(text.find("Holding back lesson 3:\n  M: 15 of the last 20 right, needs 18\n"
                      "  U: 4 trials, needs 20\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("2027-01-02T19:30  L2    5.5 min  ###############-----  75%    400 ms"),
            std::string::npos)
      << text;
  // Every text line fits the 80 columns.
  std::size_t from = 0;
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_LE(end - from, 80u) << text.substr(from, end - from);
}

TEST(ProgressReportTest, TheImageHoldsTheSameFigures) {
  const ProgressReport report(history(), cwsuite::cwdrill::cwdrillEdition().alphabet());
  const std::string svg = report.svg();
  EXPECT_EQ(svg.substr(0, 4), "<svg");
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // M's accuracy bar is 75 % of 300 px, red (not yet known); K's green.
  EXPECT_NE(svg.find("data-character=\"M\""), std::string::npos);
  EXPECT_NE(svg.find("width=\"225.0\" height=\"14\" fill=\"#c62828\""), std::string::npos);
  // 19 of 20 is 95%, and 0.95 x 300 px = 285. One miss does not keep K from green, since 18 right
  // are enough.
  EXPECT_NE(svg.find("width=\"285.0\" height=\"14\" fill=\"#2e7d32\""), std::string::npos);
  EXPECT_NE(svg.find("M: 15 of the last 20 right, needs 18"), std::string::npos);
  // One point per session.
  std::size_t points = 0;
  // ++at steps past the start of the match just found; without it find would return the same place
  // for ever.
  for (std::size_t at = 0; (at = svg.find("class=\"session\"", at)) != std::string::npos; ++at)
    ++points;
  EXPECT_EQ(points, 2u);
  const std::string html = report.html();
  EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(html.find(svg), std::string::npos);
}

TEST(ProgressReportTest, NothingYetAndEverythingKnown) {
  const ProgressReport empty(Statistics{}, cwsuite::cwdrill::cwdrillEdition().alphabet());
  EXPECT_EQ(empty.lesson(), 1);
  EXPECT_NE(empty.text().find("K: 0 trials, needs 20"), std::string::npos);
  EXPECT_NE(empty.text().find("none yet"), std::string::npos);
  Statistics known;
  known.lesson = 1;
  // Lesson 1 is K and M. Twenty right answers for each meet both conditions, 20 trials and at
  // least 18 right, so nothing is left to block.
  for (int i = 0; i < 20; ++i) {
    known.record({"K", true, {}, 300ms});
    known.record({"M", true, {}, 300ms});
  }
  EXPECT_NE(ProgressReport(known, cwsuite::cwdrill::cwdrillEdition().alphabet())
                .text()
                .find("Nothing holds lesson 2 back: the next run adds U."),
            std::string::npos);
}

TEST(ProgressReportTest, TheEndOfRunTableGoesWorstFirstAndNamesWhatToPractise) {
  // There are two ties: K and R at 0%, M and U at 100%. The Koch order K M U R settles both, so K
  // precedes R and M precedes U, though M was recorded first.
  Statistics run;
  run.record({"M", true, {}, 300ms});
  run.record({"K", false, {"M"}, 900ms});
  run.record({"U", true, {}, 400ms});
  run.record({"R", false, {}, 700ms});
  const std::vector<std::string> order =
      worstFirst(run, cwsuite::cwdrill::cwdrillEdition().alphabet());
  EXPECT_EQ(order, (std::vector<std::string>{"K", "R", "M", "U"}));
  const std::string table = formatTable(run, order);
  EXPECT_EQ(table.substr(table.find('\n') + 1, 1), "K");
  // The newline right after R shows that M and U, both right, are not listed.
  EXPECT_NE(table.find("To practise: K R\n"), std::string::npos) << table;
}

}  // namespace
}  // namespace cwsuite::practice
