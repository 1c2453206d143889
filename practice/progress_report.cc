/*
 * Condenses the practice statistics into rows once, in the constructor, and draws them as text,
 * SVG or HTML. The drawing methods are const and read the same sorted rows, so the forms agree on
 * order and on what holds the next lesson back. The HTML page embeds both the image and the text.
 * worstFirst() stands apart: it ranks a run's characters by their whole record, not by the latest
 * results.
 */
#include "practice/progress_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "practice/copy_test.h"
#include "practice/koch_lesson.h"

namespace cwsuite::practice {

namespace {
// Over twenty results one cell stands for one result. In the time bars one cell stands for 100 ms,
// 1500 ms over 15 cells.
constexpr int kAccuracyCells = 20;
constexpr int kTimeCells = 15;
// The answer-time bars run to this; slower answers fill them.
constexpr int kSlowestShownMs = 1500;

// Rounds to the nearest cell: a share of 0.33 over 15 cells gives 4.95, plus 0.5 is 5.45, so 5 are
// filled. The clamp keeps both string lengths from going negative when share lies outside 0 to 1.
std::string bar(double share, int cells) {
  const int filled = std::clamp(static_cast<int>(share * cells + 0.5), 0, cells);
  return std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(cells - filled), '-');
}

// 750 ms gives 0.5; 1500 ms and anything slower give 1.0, so a very slow answer cannot run past
// its bar or off the chart.
double timeShare(int ms) {
  return std::min(1.0, static_cast<double>(ms) / kSlowestShownMs);
}

// The pattern must take exactly one double; callers' ints are converted on the way in. Text beyond
// 63 characters is cut.
std::string format(const char* pattern, double a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

// A dash stands for no results, which also keeps the division from meeting zero; 17 of 20 gives "
// 85%".
std::string percent(int right, int of) {
  return of == 0 ? std::string("  -") : format("%3.0f", 100.0 * right / of) + "%";
}

// Makes text fit for element content and for attributes in double quotes. Apostrophes pass
// unchanged, so an attribute in single quotes would not be covered. Working character by character
// keeps the ampersands it writes from being escaped again.
std::string xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

// Works out the lesson and the character after it, then a row per character, then sorts these,
// then adds the latest sessions. A history lesson below 1 counts as 1.
ProgressReport::ProgressReport(const Statistics& history,
                               const cwsuite::MorseAlphabet& alphabet,
                               const KochOrder& order)
    : lesson_(std::max(history.lesson, 1)) {
  const KochLesson lesson(alphabet, lesson_, false, order);
  // The number is read back from KochLesson, so the report shows the lesson it settled on rather
  // than the one asked for.
  lesson_ = lesson.lesson();
  // A lesson number far beyond the length of an order asks for its whole list of characters.
  const std::vector<std::string> all =
      KochLesson(alphabet, 1 << 20, false, order).characters();
  // The taught characters are the front of the full order, so their count is the index of the next
  // one: with 5 taught, all.at(5) is the sixth. A complete lesson leaves next_ empty, which the
  // drawing methods take as the sign that nothing is left to add.
  if (!lesson.complete()) next_ = all.at(lesson.characters().size());
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < all.size(); ++i) place[all[i]] = i;

  // Starts from the taught characters, so those not yet tried get a row too, then adds characters
  // that have a record but lie outside the lesson, without repeating any.
  std::vector<std::string> shown = lesson.characters();
  for (const auto& [character, r] : history.characters())
    if (std::find(shown.begin(), shown.end(), character) == shown.end())
      shown.push_back(character);
  const std::vector<std::string>& taught = lesson.characters();
  for (const std::string& c : shown) {
    CharacterRow row;
    row.character = c;
    if (const CharacterRecord* r = history.find(c)) {
      row.trials = r->trials;
      // The newest results stand at the end of recent, a '1' for each right one. With only 7
      // there, lastCount is 7 and the count covers just those; the minimum keeps the start
      // iterator from falling before the string.
      const std::size_t last = std::min<std::size_t>(r->recent.size(), kTrialsToKnow);
      row.lastCount = static_cast<int>(last);
      row.rightOfLast = static_cast<int>(
          std::count(r->recent.end() - static_cast<long>(last), r->recent.end(), '1'));
      row.medianMs = percentile(r->answerMs, 50);
    }
    // Only a taught character can hold the next lesson back, and a complete order has no next
    // lesson. Extra characters from the history therefore keep blocks empty however poor their
    // results.
    if (std::find(taught.begin(), taught.end(), c) != taught.end() && !lesson.complete()) {
      if (row.trials < kTrialsToKnow || row.lastCount < kTrialsToKnow) {
        row.blocks = c + ": " + std::to_string(row.trials) + " trials, needs " +
                     std::to_string(kTrialsToKnow);
      } else if (row.rightOfLast < kRightOfLastTwentyToKnow) {
        row.blocks = c + ": " + std::to_string(row.rightOfLast) + " of the last " +
                     std::to_string(kTrialsToKnow) + " right, needs " +
                     std::to_string(kRightOfLastTwentyToKnow);
      }
    }
    characters_.push_back(std::move(row));
  }
  // A character without results gets -1 and so sorts ahead of one that was wrong every time, which
  // has 0.
  const auto share = [](const CharacterRow& r) {
    return r.lastCount == 0 ? -1.0 : static_cast<double>(r.rightOfLast) / r.lastCount;
  };
  // Characters outside the order share the place just past its end and so follow the others among
  // equal shares.
  const auto placeOf = [&place](const std::string& c) {
    const auto it = place.find(c);
    return it == place.end() ? place.size() : it->second;
  };
  // Two characters outside the order with equal shares compare as equal; the stable sort leaves
  // them in the order they were added.
  std::stable_sort(characters_.begin(), characters_.end(),
                   [&](const CharacterRow& a, const CharacterRow& b) {
                     if (share(a) != share(b)) return share(a) < share(b);
                     return placeOf(a.character) < placeOf(b.character);
                   });

  // Sizes are unsigned, so the subtraction is made only when there are more sessions than are
  // shown: 23 sessions start at index 3, 20 or fewer at 0.
  const std::size_t from =
      history.sessions.size() > kSessionsShown ? history.sessions.size() - kSessionsShown : 0;
  for (std::size_t i = from; i < history.sessions.size(); ++i) {
    const Session& s = history.sessions[i];
    SessionRow row;
    row.date = s.date;
    row.lesson = s.lesson;
    row.minutes = s.minutes;
    std::vector<int> times;
    // The answer times of the session's characters are pooled before the median is taken, so a
    // character answered often weighs more than one answered once.
    for (const auto& [c, figures] : s.characters) {
      row.trials += figures.trials;
      row.rightFirst += figures.rightFirst;
      times.insert(times.end(), figures.answerMs.begin(), figures.answerMs.end());
    }
    row.medianMs = percentile(times, 50);
    row.copySent = s.copySent;
    row.copyRight = s.copyRight;
    sessions_.push_back(std::move(row));
  }
}

std::string ProgressReport::text() const {
  std::string out = "Koch lesson " + std::to_string(lesson_);
  if (!next_.empty()) out += ", next " + next_;
  out += "\n\nchar  right at the first try, last 20     median answer time\n";
  for (const CharacterRow& r : characters_) {
    std::string line = r.character;
    // Fixed widths keep the columns aligned. Label 6, bar 20, the count with its slash 5 and a
    // two-digit total 2 make 33, which the later resize fills to 34. resize also cuts, so a longer
    // part would lose its end.
    line.resize(6, ' ');
    if (r.trials == 0) {
      out += line + bar(0, kAccuracyCells) + "  no trials yet\n";
      continue;
    }
    line += bar(r.lastCount == 0 ? 0 : static_cast<double>(r.rightOfLast) / r.lastCount,
                kAccuracyCells);
    line += format("  %2.0f/", r.rightOfLast) + std::to_string(r.lastCount);
    line.resize(34, ' ');
    line += percent(r.rightOfLast, r.lastCount) + "    ";
    if (r.medianMs) {
      line += bar(timeShare(*r.medianMs), kTimeCells) + format(" %5.0f ms", *r.medianMs);
    }
    out += line + "\n";
  }
  std::vector<std::string> blocks;
  for (const CharacterRow& r : characters_)
    if (!r.blocks.empty()) blocks.push_back(r.blocks);
  // next_ has to be tested before blocks: a complete order has no blocks either, and would
  // otherwise announce a next lesson with no character to add.
  if (next_.empty()) {
    out += "\nEvery character of the order is taught.\n";
  } else if (blocks.empty()) {
    out += "\nNothing holds lesson " + std::to_string(lesson_ + 1) +
           " back: the next run adds " + next_ + ".\n";
  } else {
    out += "\nHolding back lesson " + std::to_string(lesson_ + 1) + ":\n";
    for (const std::string& b : blocks) out += "  " + b + "\n";
  }
  out += "\nSessions: accuracy at the first try, median answer time\n";
  if (sessions_.empty()) out += "  none yet\n";
  for (const SessionRow& s : sessions_) {
    std::string line = s.date + "  L" + std::to_string(s.lesson);
    line.resize(22, ' ');
    line += format("%5.1f min  ", s.minutes);
    // Any copySent other than 0 marks a copy test; its line gives the copy result in place of the
    // accuracy bar and answer time.
    if (s.copySent != 0) {
      out += line + "copy test " + percent(s.copyRight, s.copySent) +
             (s.copyRight * 100 >= kCopyTestPassPercent * s.copySent ? " passed\n"
                                                                    : " not passed\n");
      continue;
    }
    line += bar(s.trials == 0 ? 0 : static_cast<double>(s.rightFirst) / s.trials,
                kAccuracyCells);
    line += " " + percent(s.rightFirst, s.trials) + "  ";
    if (s.medianMs) line += format("%5.0f ms", *s.medianMs);
    out += line + "\n";
  }
  return out;
}

std::string ProgressReport::svg() const {
  constexpr int kWidth = 760;
  constexpr int kRow = 22;
  constexpr int kAccuracyWidth = 300;
  constexpr int kTimeWidth = 240;
  constexpr int kChartHeight = 160;
  const int charactersTop = 60;
  // The opening tag needs the total height, so the layout is worked out before anything is drawn.
  // With 5 characters and 2 blocks: blocksTop is 60 + 110 + 30 = 200, chartTop 200 + 60 + 40 = 300
  // and height 300 + 160 + 80 = 540.
  const int blocksTop = charactersTop + kRow * static_cast<int>(characters_.size()) + 30;
  int blockLines = 0;
  for (const CharacterRow& r : characters_) blockLines += !r.blocks.empty();
  // One line of 20 for the heading and one for each block; this must match the steps of y where
  // the blocks are drawn, or they would run into the chart.
  const int chartTop = blocksTop + 20 * (blockLines + 1) + 40;
  const int height = chartTop + kChartHeight + 80;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(kWidth) + "\" height=\"" + std::to_string(height) +
                    "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(height) +
                    "\" font-family=\"sans-serif\" font-size=\"13\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  std::string title = "Koch lesson " + std::to_string(lesson_);
  if (!next_.empty()) title += ", next " + next_;
  out += "<text x=\"10\" y=\"24\" font-size=\"18\">" + xml(title) + "</text>\n";
  out += "<text x=\"40\" y=\"50\">right at the first try, last 20</text>\n";
  out += "<text x=\"" + std::to_string(60 + kAccuracyWidth + 80) +
         "\" y=\"50\">median answer time</text>\n";
  int y = charactersTop;
  for (const CharacterRow& r : characters_) {
    const double share =
        r.lastCount == 0 ? 0 : static_cast<double>(r.rightOfLast) / r.lastCount;
    // Green needs enough recent results as well as enough right ones, by the constructor's
    // thresholds. It applies to characters outside the lesson too.
    const bool known = r.lastCount >= kTrialsToKnow && r.rightOfLast >= kRightOfLastTwentyToKnow;
    out += "<g class=\"character\" data-character=\"" + xml(r.character) + "\">";
    out += "<text x=\"12\" y=\"" + std::to_string(y + 15) +
           "\" font-family=\"monospace\" font-size=\"15\">" + xml(r.character) + "</text>";
    out += "<rect x=\"40\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
           std::to_string(kAccuracyWidth) + "\" height=\"14\" fill=\"#eeeeee\"/>";
    // Laid over the grey track, whose full width of 300 stands for a share of 1: 17 of 20 right
    // gives a width of 255.0.
    out += "<rect class=\"accuracy\" x=\"40\" y=\"" + std::to_string(y + 3) + "\" width=\"" +
           format("%.1f", share * kAccuracyWidth) + "\" height=\"14\" fill=\"" +
           (known ? "#2e7d32" : "#c62828") + "\"/>";
    out += "<text x=\"" + std::to_string(48 + kAccuracyWidth) + "\" y=\"" +
           std::to_string(y + 15) + "\">" +
           (r.trials == 0 ? std::string("no trials yet")
                          : std::to_string(r.rightOfLast) + "/" + std::to_string(r.lastCount)) +
           "</text>";
    if (r.medianMs) {
      // The time bars start at 440, where their heading stands, and at full width end at 680,
      // which leaves room for the figure before the image's edge at 760.
      const int x = 60 + kAccuracyWidth + 80;
      out += "<rect class=\"time\" x=\"" + std::to_string(x) + "\" y=\"" +
             std::to_string(y + 3) + "\" width=\"" +
             format("%.1f", timeShare(*r.medianMs) * kTimeWidth) +
             "\" height=\"14\" fill=\"#1565c0\"/>";
      out += "<text x=\"" + std::to_string(x + kTimeWidth + 8) + "\" y=\"" +
             std::to_string(y + 15) + "\">" + std::to_string(*r.medianMs) + " ms</text>";
    }
    out += "</g>\n";
    y += kRow;
  }
  y = blocksTop;
  if (next_.empty()) {
    out += "<text x=\"10\" y=\"" + std::to_string(y) + "\">Every character of the order is taught.</text>\n";
  } else if (blockLines == 0) {
    out += "<text x=\"10\" y=\"" + std::to_string(y) + "\">Nothing holds lesson " +
           std::to_string(lesson_ + 1) + " back: the next run adds " + xml(next_) + ".</text>\n";
  } else {
    out += "<text x=\"10\" y=\"" + std::to_string(y) + "\">Holding back lesson " +
           std::to_string(lesson_ + 1) + ":</text>\n";
    for (const CharacterRow& r : characters_) {
      if (r.blocks.empty()) continue;
      y += 20;
      out += "<text class=\"blocks\" x=\"24\" y=\"" + std::to_string(y) + "\">" +
             xml(r.blocks) + "</text>\n";
    }
  }
  // Sessions: accuracy (left scale, 0 to 100 %) and median answer time
  // (right scale, 0 to kSlowestShownMs) over the dates.
  const int left = 60;
  // The plot spans x from 60 to 690; the margins hold the two scales.
  const int right = kWidth - 70;
  out += "<text x=\"10\" y=\"" + std::to_string(chartTop - 14) +
         "\">Sessions: accuracy at the first try (green), median answer time (blue)</text>\n";
  out += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(chartTop) +
         "\" width=\"" + std::to_string(right - left) + "\" height=\"" +
         std::to_string(kChartHeight) + "\" fill=\"none\" stroke=\"#999999\"/>\n";
  out += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(chartTop + 5) +
         "\" text-anchor=\"end\">100 %</text><text x=\"" + std::to_string(left - 6) + "\" y=\"" +
         std::to_string(chartTop + kChartHeight) + "\" text-anchor=\"end\">0 %</text>\n";
  out += "<text x=\"" + std::to_string(right + 6) + "\" y=\"" + std::to_string(chartTop + 5) +
         "\">" + std::to_string(kSlowestShownMs) + " ms</text>\n";
  const std::size_t n = sessions_.size();
  // Spreads the sessions evenly, 10 in from either side: three of them land at 70, 375 and 680. A
  // single session goes to the middle, 375, since n - 1 would be a division by zero.
  const auto xOf = [&](std::size_t i) {
    return n <= 1 ? (left + right) / 2.0
                  : left + 10 + (right - left - 20) * static_cast<double>(i) / static_cast<double>(n - 1);
  };
  std::string accuracy;
  std::string times;
  for (std::size_t i = 0; i < n; ++i) {
    const SessionRow& s = sessions_[i];
    const double x = xOf(i);
    // A session without trials gets no accuracy point, and the line joins its neighbours directly.
    // SVG's y grows downwards, hence 1 minus the share: 0.75 lies 40 below the chart's top.
    if (s.trials > 0) {
      const double ya = chartTop + kChartHeight * (1 - static_cast<double>(s.rightFirst) / s.trials);
      accuracy += format("%.1f,", x) + format("%.1f ", ya);
      out += "<circle class=\"session\" cx=\"" + format("%.1f", x) + "\" cy=\"" +
             format("%.1f", ya) + "\" r=\"3\" fill=\"#2e7d32\"/>\n";
    }
    if (s.medianMs) {
      // On the same height, 750 ms lies halfway up; 1500 ms or slower lies on the top edge.
      const double yt = chartTop + kChartHeight * (1 - timeShare(*s.medianMs));
      times += format("%.1f,", x) + format("%.1f ", yt);
    }
    // The date is turned about its own anchor point, so the rotation must repeat the x and y of
    // the text. Anchored at its end, it runs down to the left, away from the chart.
    out += "<text x=\"" + format("%.1f", x) + "\" y=\"" +
           std::to_string(chartTop + kChartHeight + 14) +
           "\" font-size=\"9\" text-anchor=\"end\" transform=\"rotate(-40 " + format("%.1f", x) +
           " " + std::to_string(chartTop + kChartHeight + 14) + ")\">" + xml(s.date) + "</text>\n";
  }
  if (!accuracy.empty())
    out += "<polyline points=\"" + accuracy + "\" fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"2\"/>\n";
  if (!times.empty())
    out += "<polyline points=\"" + times + "\" fill=\"none\" stroke=\"#1565c0\" stroke-width=\"2\"/>\n";
  if (n == 0)
    out += "<text x=\"" + std::to_string(left + 10) + "\" y=\"" + std::to_string(chartTop + 20) +
           "\">no sessions yet</text>\n";
  out += "</svg>\n";
  return out;
}

// Ranks by the share right over all trials of each record. Unlike in the report, a character
// without trials counts as 0 and ties with one that was wrong every time.
std::vector<std::string> worstFirst(const Statistics& run,
                                    const cwsuite::MorseAlphabet& alphabet,
                                    const KochOrder& order) {
  const std::vector<std::string> all =
      KochLesson(alphabet, 1 << 20, false, order).characters();
  const auto placeOf = [&all](const std::string& c) {
    return std::find(all.begin(), all.end(), c) - all.begin();
  };
  std::vector<std::string> out;
  for (const auto& [character, r] : run.characters()) out.push_back(character);
  const auto share = [&run](const std::string& c) {
    // The dereference relies on c being one of run's own characters, as everything in out is.
    const CharacterRecord& r = *run.find(c);
    return r.trials == 0 ? 0.0 : static_cast<double>(r.rightFirst) / r.trials;
  };
  std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) {
    if (share(a) != share(b)) return share(a) < share(b);
    return placeOf(a) < placeOf(b);
  });
  return out;
}

// The SVG goes in as markup, the text escaped; the pre element keeps its spaces and so its
// columns.
std::string ProgressReport::html() const {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<title>Morse progress</title></head>\n<body>\n" +
         svg() + "<pre>" + xml(text()) + "</pre>\n</body></html>\n";
}

}  // namespace cwsuite::practice
