// The practice loop over its three sources (file, keyboard, random groups),
// each character sent or drilled and then echoed, and the end of a file run.
// Program thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/morse/alphabet.h"
#include "core/morse/sender.h"
#include "practice/edition.h"
#include "practice/practice_platform.h"
#include "practice/random_source.h"
#include "practice/response_drill.h"
#include "practice/setup_dialogue.h"

namespace practice {

// Whether input and output are a terminal: a redirected run skips the
// final key wait.
struct Redirection {
  bool input = false;
  bool output = false;
};

// All references must outlive this object.
class PracticeLoop {
 public:
  PracticeLoop(const Edition& edition, PracticeConsole& console,
               core::ToneSound& sound, core::MorseSender& sender,
               const core::SendParameters& now, ResponseDrill& drill,
               Redirection redirection);

  // Practises from the chosen source until the practice file ends (the
  // keyboard and random sources end only by Ctrl-Break or the end of input);
  // returns the exit status.
  int run(PracticeSettings& settings);

  // The character echoed last (or being sent).
  const std::string& currentCharacter() const { return currentCharacter_; }
  const RandomGroups& randomGroups() const { return random_; }

 private:
  unsigned char nextKeyboardCharacter();
  int finishPractice(PracticeSettings& settings);
  void writeStopReport(int line, std::string_view location);

  const Edition& edition_;
  const core::MorseAlphabet& alphabet_;
  PracticeConsole& console_;
  core::ToneSound& sound_;
  core::MorseSender& sender_;
  const core::SendParameters& now_;
  ResponseDrill& drill_;
  Redirection redirection_;
  std::string currentCharacter_;
  RandomGroups random_;
};

}  // namespace practice
