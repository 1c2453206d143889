/*
 * Turns the list of best scores into text and back, and merges a new score into the stored list.
 * Saving reads and checks the whole file, inserts the score by rank, cuts the list to its limit
 * and replaces the file. A failed check throws before the replace, so a file that can't be read is
 * not overwritten. The helpers report what is wrong with one line, and the callers add the line
 * number and then the path.
 */
#include "practice/best_scores.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/system/split_fields.h"
#include "platform/file_system.h"

namespace cwsuite::practice {

namespace {
constexpr std::string_view kHeader = "cwsuite speed test ";

// Thrown by the line helpers, which don't know where they are in the file; parseBestScores()
// catches it and adds the line number.
struct LineError {
  std::string what;
};

// The whole text must be one number: "12x" stops short of the end, a number too large for int sets
// the error, and "-5" is refused as negative.
int whole(std::string_view text, const char* what) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0)
    throw LineError{std::string("bad ") + what + " \"" + std::string(text) +
                    "\""};
  return value;
}

// Checks the shape only, digits and two dashes. The size test comes first because the indexes run
// up to 9.
bool isDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

BestScore parseLine(const std::vector<std::string_view>& f) {
  // The count is checked before any field is read, so the indexes up to 7 below are in range.
  if (f.size() != 8 || f[0] != "best") throw LineError{"not a best score line"};
  BestScore s;
  s.result.score = whole(f[1], "score");
  if (!isDate(f[2])) throw LineError{"bad date \"" + std::string(f[2]) + "\""};
  s.date = std::string(f[2]);
  s.result.topSpeed = static_cast<float>(whole(f[3], "top speed"));
  s.result.right = whole(f[4], "count right");
  s.result.items = whole(f[5], "items");
  if (s.result.right > s.result.items) throw LineError{"more right than items"};
  s.result.startSpeed = static_cast<float>(whole(f[6], "start speed"));
  s.result.material = std::string(f[7]);
  // No space may occur in the material, as a space separates the fields of the line.
  if (s.result.material.empty() ||
      s.result.material.find_first_not_of("abcdefghijklmnopqrstuvwxyz:") !=
          std::string::npos)
    throw LineError{"bad material \"" + s.result.material + "\""};
  return s;
}

// Strictly greater, so the list runs from high to low and equal scores count as neither better nor
// worse.
bool better(const BestScore& a, const BestScore& b) {
  return a.result.score > b.result.score;
}
}  // namespace

std::string formatBestScores(const std::vector<BestScore>& scores) {
  std::string out =
      std::string(kHeader) + std::to_string(kBestScoresVersion) + "\n";
  for (const BestScore& s : scores) {
    // Speeds are floats but the file holds whole numbers: 37.6 is written as 38 and reads back as
    // 38. The field order must match parseLine().
    out += "best " + std::to_string(s.result.score) + " " + s.date + " " +
           std::to_string(std::lround(s.result.topSpeed)) + " " +
           std::to_string(s.result.right) + " " +
           std::to_string(s.result.items) + " " +
           std::to_string(std::lround(s.result.startSpeed)) + " " +
           s.result.material + "\n";
  }
  return out;
}

std::vector<BestScore> parseBestScores(std::string_view text) {
  std::vector<std::string_view> lines = splitFields(text, '\n');
  // The newline after the last score leaves an empty piece at the end, which is not a score line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  // The kind of file is tested before the version, so that each gets its own message. An empty
  // text fails here too.
  if (lines.empty() || lines[0].substr(0, kHeader.size()) != kHeader)
    throw cwsuite::RunTimeError("not a cwsuite speed test file");
  if (lines[0] != std::string(kHeader) + std::to_string(kBestScoresVersion))
    throw cwsuite::RunTimeError("best scores of a version not known (" +
                             std::string(lines[0].substr(kHeader.size())) +
                             ")");
  std::vector<BestScore> scores;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    try {
      scores.push_back(parseLine(splitFields(lines[i], ' ')));
    } catch (const LineError& e) {
      throw cwsuite::RunTimeError("damaged best scores, line " +
                               std::to_string(i + 1) + ": " + e.what);
    }
  }
  if (scores.size() > kBestScoresKept)
    throw cwsuite::RunTimeError("damaged best scores: more than " +
                             std::to_string(kBestScoresKept));
  return scores;
}

std::vector<BestScore> loadBestScores(cwsuite::StateStore& store,
                                      const std::string& path) {
  const std::optional<std::string> text = store.read(path);
  if (!text) return {};
  try {
    return parseBestScores(*text);
  } catch (const cwsuite::RunTimeError& e) {
    // Thrown anew only to put the path in front; the parser knows the text alone.
    throw cwsuite::RunTimeError(path + ": " + e.what() +
                             "; it is left as it is");
  }
}

int saveBestScore(cwsuite::StateStore& store, const std::string& path,
                  const BestScore& score) {
  // What the file holds now, so that runs side by side lose nothing.
  std::vector<BestScore> scores = loadBestScores(store, path);
  // After the equal scores already kept: the older stands first.
  const auto at = std::upper_bound(scores.begin(), scores.end(), score, better);
  // Taken before the insert, which may invalidate the iterator. With 50, 40, 40, 30 kept, a new 40
  // goes to index 3 and is reported as place 4.
  const auto place = at - scores.begin();
  scores.insert(at, score);
  if (scores.size() > kBestScoresKept) scores.resize(kBestScoresKept);
  store.replace(path, formatBestScores(scores));
  // With ten scores kept and none lower than the new one, place is 10: the new score became the
  // eleventh, was cut off again, and 0 is returned.
  return place < static_cast<long>(kBestScoresKept) ? static_cast<int>(place) + 1
                                                   : 0;
}

}  // namespace cwsuite::practice
