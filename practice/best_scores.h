// The speed test's best scores, kept from run to run: line-based text,
// versioned, the ten best first.
//
//   cwsuite speed test 1
//   best 4210 2027-01-02 38 36 50 20 calls
//
// Each "best" line: the score, the date, the top speed (wpm), right
// answers, items answered, the start speed and the material. Values only;
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/state_store.h"
#include "practice/speed_test.h"

namespace cwsuite::practice {

inline constexpr int kBestScoresVersion = 1;
inline constexpr std::size_t kBestScoresKept = 10;

struct BestScore {
  SpeedTestResult result;
  std::string date;  // YYYY-MM-DD
};

std::string formatBestScores(const std::vector<BestScore>& scores);
// Throws cwsuite::RunTimeError naming what is wrong: a file of another kind, a
// version not known, or the line that does not fit.
std::vector<BestScore> parseBestScores(std::string_view text);

// The scores at `path`: none yet gives none. A file that is not one, or is
// damaged, throws cwsuite::RunTimeError with `path` in it and is left as it is.
std::vector<BestScore> loadBestScores(cwsuite::StateStore& store,
                                      const std::string& path);
// Adds `score` to what the file holds now and puts the best back in one
// step; returns its place among them (1 for the best), 0 when it is not
// kept. Throws as loadBestScores(), the file untouched.
int saveBestScore(cwsuite::StateStore& store, const std::string& path,
                  const BestScore& score);

}  // namespace cwsuite::practice
