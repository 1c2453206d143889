// The copy test of a Koch lesson: groups of 2 to 7 of the lesson's
// characters sent without a stop for some minutes while the student types
// what is heard, no repeats; then the copy scored character by character
// against what was sent, the alignment shown. 90 % or better passes. Program
// thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "core/morse/morse_sender.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"

namespace cwsuite::practice {

inline constexpr int kCopyTestPassPercent = 90;

// The copy against what was sent, spaces left out: the edit alignment with
// the most characters in place.
struct CopyScore {
  int sent = 0;
  int right = 0;
  // The two aligned, "-" where one has nothing; marks: "|" right, "x" wrong,
  // " " left out or added.
  std::string sentLine;
  std::string copiedLine;
  std::string marks;
  // Right over the aligned places: a character added counts as one missed.
  int places() const { return static_cast<int>(marks.size()); }
  int percent() const { return places() == 0 ? 0 : right * 100 / places(); }
  bool passed() const { return sent > 0 && percent() >= kCopyTestPassPercent; }
};
CopyScore scoreCopy(const std::string& sent, const std::string& copied);

// All references must outlive this object.
class CopyTest {
 public:
  // draw: a fraction in [0, 1) for each choice (group length, characters).
  CopyTest(PracticeConsole& console, cwsuite::MorseSender& sender,
           const cwsuite::SendParameters& now, const cwsuite::MorseAlphabet& alphabet,
           std::vector<std::string> characters, std::function<float()> draw);

  // Sends groups until `duration` has passed (at a group's end), taking the
  // keys typed meanwhile and after (a few seconds), and shows the score.
  // What was sent and copied stays readable even when Ctrl-Break ends it.
  CopyScore run(std::chrono::nanoseconds duration);

  const std::string& sent() const { return sent_; }
  const std::string& copied() const { return copied_; }

 private:
  void takeKeys();

  PracticeConsole& console_;
  cwsuite::MorseSender& sender_;
  const cwsuite::SendParameters& now_;
  const cwsuite::MorseAlphabet& alphabet_;
  std::vector<std::string> characters_;
  std::function<float()> draw_;
  std::string sent_;
  std::string copied_;
};

}  // namespace cwsuite::practice
