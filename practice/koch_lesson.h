// Koch lessons: a response drill over the first characters of the common
// Koch order, drawn with a lean toward the student's weak characters, one
// more character once every one is known well. Program thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

// One place of a Koch order: the character as the course names it and its
// code. An edition is matched by the code, so that one that names a sign
// otherwise (morse's "-" for -...-) still has it taught in its place.
struct KochPlace {
  std::string_view name;
  std::string_view code;
};

// The common Koch order, "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X": that of
// the published course. Codes an edition lacks are passed over.
inline constexpr KochPlace kKochOrder[] = {
    {"K", "-.-"}, {"M", "--"}, {"U", "..-"}, {"R", ".-."}, {"E", "."},
    {"S", "..."}, {"N", "-."}, {"A", ".-"}, {"P", ".--."}, {"T", "-"},
    {"L", ".-.."}, {"W", ".--"}, {"I", ".."}, {".", ".-.-.-"}, {"J", ".---"},
    {"Z", "--.."}, {"=", "-...-"}, {"F", "..-."}, {"O", "---"}, {"Y", "-.--"},
    {",", "--..--"}, {"V", "...-"}, {"G", "--."}, {"5", "....."},
    {"/", "-..-."}, {"Q", "--.-"}, {"9", "----."}, {"2", "..---"},
    {"H", "...."}, {"3", "...--"}, {"8", "---.."}, {"B", "-..."},
    {"?", "..--.."}, {"4", "....-"}, {"7", "--..."}, {"C", "-.-."},
    {"1", ".----"}, {"D", "-.."}, {"6", "-...."}, {"0", "-----"},
    {"X", "-..-"},
};
// The advance rule: every character of the lesson with at least this many
// trials and this share right at the first try over its last ones.
inline constexpr int kTrialsToKnow = 20;
inline constexpr int kRightOfLastTwentyToKnow = 18;  // 90 %

// A Koch order as the codes of its characters, first taught first.
using KochOrder = std::vector<std::string>;
// The course's order, kKochOrder.
const KochOrder& courseOrder();
// The order --koch-order names: "course" (the default), "alphabet" (the
// letters, then the figures, then the signs, of the course's set), or the
// learner's own as the characters in order. Throws cwsuite::UsageError for a
// name not known, a character `alphabet` lacks or names twice, or fewer than
// two characters.
KochOrder kochOrderOf(const cwsuite::MorseAlphabet& alphabet, std::string_view text);

// The characters `text` names, each once, in the edition's own names (a
// lower-case letter as its capital). Throws cwsuite::UsageError naming one the
// edition cannot send.
std::vector<std::string> reviewCharacters(const cwsuite::MorseAlphabet& alphabet,
                                          std::string_view text);

class KochLesson;
// The weakest of a lesson's characters: those the advance rule does not
// count as known (at least two), fewest right at the first try over their
// last results first (none tried yet before all), Koch order between equals;
// at most `count`.
std::vector<std::string> weakestCharacters(const KochLesson& lesson,
                                           const Statistics& history,
                                           std::size_t count = 5);

class KochLesson {
 public:
  // Lesson N drills the first N+1 characters of the order that `alphabet`
  // has, at most all of them; N below 1 is lesson 1. A held lesson (a
  // review) never advances.
  KochLesson(const cwsuite::MorseAlphabet& alphabet, int lesson,
             bool held = false, const KochOrder& order = courseOrder());

  // A review of `characters` (in the edition's own names) within lesson
  // `lesson`: held, drawn as a lesson's are.
  static KochLesson review(const cwsuite::MorseAlphabet& alphabet, int lesson,
                           std::vector<std::string> characters,
                           const KochOrder& order = courseOrder());

  int lesson() const { return lesson_; }
  // The lesson's characters, in Koch order.
  const std::vector<std::string>& characters() const { return characters_; }
  bool complete() const { return characters_.size() == order_.size(); }
  bool held() const { return held_; }

  // Each character's share of the draws: half spread evenly (so none falls
  // below 1/(2k)), half by weight, where a character's weight grows with its
  // misses at the first try over its last trials and doubles while it has
  // fewer than 20 trials.
  std::vector<double> shares(const Statistics& history) const;
  // The character of a fraction in [0, 1) over those shares.
  const std::string& draw(float fraction, const Statistics& history) const;

  // When every character is known (the advance rule), takes in the next
  // character of the order and returns it; nullopt otherwise, and always
  // for a held lesson.
  std::optional<std::string> advanceIfKnown(const Statistics& history);

 private:
  std::vector<std::string> order_;
  std::vector<std::string> characters_;
  int lesson_ = 1;
  bool held_ = false;
};

}  // namespace cwsuite::practice
