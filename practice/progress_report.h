// A learner's progress drawn from the statistics: per character its accuracy
// at the first try and median answer time as bars, worst first (ties in Koch
// order); what holds the next Koch lesson back; accuracy and answer time
// over the last sessions. As text for the terminal, or as an SVG image (also
// inside an HTML page) for a browser. Values only; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "practice/koch_lesson.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

class ProgressReport {
 public:
  // history: the statistics file's content; alphabet: the edition's, for
  // the Koch order and the lesson's characters.
  ProgressReport(const Statistics& history, const cwsuite::MorseAlphabet& alphabet,
                 const KochOrder& order = courseOrder());

  struct CharacterRow {
    std::string character;
    int trials = 0;
    // Right at the first try over its last results (at most 20).
    int rightOfLast = 0;
    int lastCount = 0;
    std::optional<int> medianMs;
    // Why it holds the next lesson back; "" when it does not.
    std::string blocks;
  };
  struct SessionRow {
    std::string date;
    int lesson = 0;
    double minutes = 0;
    int trials = 0;
    int rightFirst = 0;
    std::optional<int> medianMs;
    int copySent = 0;
    int copyRight = 0;
  };

  int lesson() const { return lesson_; }
  // Worst first: lowest share right over the last results, then Koch order.
  const std::vector<CharacterRow>& characters() const { return characters_; }
  // The last sessions, oldest first (at most kSessionsShown).
  const std::vector<SessionRow>& sessions() const { return sessions_; }
  // The character the next lesson adds; "" when the order is complete.
  const std::string& next() const { return next_; }

  std::string text() const;
  std::string svg() const;
  std::string html() const;

  static constexpr std::size_t kSessionsShown = 20;

 private:
  int lesson_ = 1;
  std::vector<CharacterRow> characters_;
  std::vector<SessionRow> sessions_;
  std::string next_;
};

// The characters of `run`, lowest share right at the first try first, Koch
// order between equals (characters outside it last).
std::vector<std::string> worstFirst(const Statistics& run,
                                    const cwsuite::MorseAlphabet& alphabet,
                                    const KochOrder& order = courseOrder());

}  // namespace cwsuite::practice
