/*
 * Frames a live speed test with its score file. The constructor fixes path_ and reads the scores
 * once, dropping them, so that a file which cannot be used stops the program before the test
 * begins. finish() then saves to the same path and prints the table from a fresh read, which takes
 * in the score just saved.
 */
#include "practice/program/speed_test_scores.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/system/errors.h"
#include "devices/calendar_date.h"
#include "devices/disk_state_store.h"
#include "practice/speed_test_run.h"

namespace cwsuite::practice {

SpeedTestScores::SpeedTestScores(cwsuite::StateStore& store, const char* program)
    : store_(store) {
  const std::string home = cwsuite::stateHome();
  if (home.empty())
    throw cwsuite::UsageError(
        "no place for the best scores (neither XDG_STATE_HOME nor HOME is "
        "set)");
  // The program's own state folder, made when missing (the store makes none).
  store_.makeFolders(home + "/cwsuite");
  path_ = home + "/cwsuite/" + std::string(program) + ".speed";
  loadBestScores(store_, path_);
}

void SpeedTestScores::finish(const SpeedTestResult& result) {
  // A finished test's last screen ends with its summary.
  if (result.items < kSpeedTestItems) {
    std::cout << "\n" << speedTestSummary(result) << "\n"
              << "The test was not finished: its score is not kept.\n";
    return;
  }
  // Saving comes before the table is read again, or the new score would be missing from it. A
  // place of 0 prints no place line, yet the table still follows.
  const int place = saveBestScore(store_, path_, {result, cwsuite::todaysDate()});
  std::cout << "\n";
  if (place > 0) std::cout << "Best score number " << place << ".\n";
  std::cout << "\nBest scores:\n";
  int n = 0;
  for (const BestScore& s : loadBestScores(store_, path_)) {
    char line[120];
    std::snprintf(line, sizeof line, "%2d. %6d  %s  %3ld wpm  %2d/%d  %s\n",
                  ++n, s.result.score, s.date.c_str(),
                  std::lround(s.result.topSpeed), s.result.right,
                  s.result.items, s.result.material.c_str());
    std::cout << line;
  }
}

}  // namespace cwsuite::practice
