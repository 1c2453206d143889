// Edition: everything in which the two practice programs differ, as data.
// The engine reads it and never asks which program it is. Editions are
// constants that live for the whole run; any thread may read them.
#pragma once

#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"

namespace cwsuite::practice {

struct Edition {
  // What ends a run at the end of the practice file, after the bell.
  enum class EndOfRun {
    kExit,        // nothing more: exit status 0
    kStopReport,  // "STOP" with the place, then "Hit any key to return to
                  // system"
  };

  // Builds (at its first call) and gives the code table, which outlives the
  // run.
  const cwsuite::MorseAlphabet& (*alphabet)() = nullptr;
  // Line 1 of the introduction; lines 2 to 19 are the same in both editions.
  std::string introductionTitle;
  // The source menu, one entry per line (an empty entry is an empty line).
  std::vector<std::string> menuLines;
  // Prompt of the source question; an empty prompt makes the line input write
  // "? ".
  std::string sourcePrompt;
  // Answers that select the keyboard, and the random source.
  std::vector<std::string> keyboardAnswers;
  std::vector<std::string> randomAnswers;
  std::string responsePrompt;
  std::string speedPrompt;
  // toneFrequency at start-up, hertz.
  float startPitch = 600;
  // Element tones key the serial line.
  bool usesKeyLine = false;
  // Written over the pause notice, from row 24 column 30, in green on black.
  std::string pauseEraseText;
  EndOfRun endOfRun = EndOfRun::kExit;
  // Module name shown in the stop report.
  std::string moduleName;
  // The program offers the pileup trainer (--pileup and its options).
  bool offersPileup = false;
};

}  // namespace cwsuite::practice
