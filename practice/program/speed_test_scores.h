// The speed test's best scores around a live run: read (and a damaged file
// refused) before the terminal is taken, the summary and the best printed
// after it, and the test's score kept when it ran to its end. Program
// thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/state_store.h"
#include "practice/best_scores.h"
#include "practice/speed_test.h"

namespace cwsuite::practice {

class SpeedTestScores {
 public:
  // The program's file under the state folder. Throws cwsuite::UsageError
  // when there is no state folder, cwsuite::RunTimeError when the file is
  // damaged (and leaves it as it is). store must outlive this object.
  SpeedTestScores(cwsuite::StateStore& store, const char* program);

  // A test that ran to its end is kept among the best, which are printed;
  // one broken off has its summary printed (its last screen has none).
  void finish(const SpeedTestResult& result);

 private:
  cwsuite::StateStore& store_;
  std::string path_;
};

}  // namespace cwsuite::practice
