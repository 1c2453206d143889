// Koch lessons: a response drill over the first characters of the common
// Koch order, drawn with a lean toward the student's weak characters, one
// more character once every one is known well. Program thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/morse/alphabet.h"
#include "practice/statistics.h"

namespace practice {

// The common Koch order; characters an edition lacks are passed over.
inline constexpr std::string_view kKochOrder =
    "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
// The advance rule: every character of the lesson with at least this many
// trials and this share right at the first try over its last ones.
inline constexpr int kTrialsToKnow = 20;
inline constexpr int kRightOfLastTwentyToKnow = 18;  // 90 %

class KochLesson {
 public:
  // Lesson N drills the first N+1 characters of the order that `alphabet`
  // has, at most all of them; N below 1 is lesson 1.
  KochLesson(const core::MorseAlphabet& alphabet, int lesson);

  int lesson() const { return lesson_; }
  // The lesson's characters, in Koch order.
  const std::vector<std::string>& characters() const { return characters_; }
  bool complete() const { return characters_.size() == order_.size(); }

  // Each character's share of the draws: half spread evenly (so none falls
  // below 1/(2k)), half by weight, where a character's weight grows with its
  // misses at the first try over its last trials and doubles while it has
  // fewer than 20 trials.
  std::vector<double> shares(const Statistics& history) const;
  // The character of a fraction in [0, 1) over those shares.
  const std::string& draw(float fraction, const Statistics& history) const;

  // When every character is known (the advance rule), takes in the next
  // character of the order and returns it; nullopt otherwise.
  std::optional<std::string> advanceIfKnown(const Statistics& history);

 private:
  std::vector<std::string> order_;
  std::vector<std::string> characters_;
  int lesson_ = 1;
};

}  // namespace practice
