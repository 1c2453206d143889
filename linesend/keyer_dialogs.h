// The keyer's Escape dialogs at the keyboard: the rate (with the end command
// and the PARIS test among its answers) and the weighting. Program thread
// only; the ElementKeyer, console and alphabet must outlive the dialogs.
#pragma once

#include <array>

#include "core/morse/morse_alphabet.h"
#include "linesend/element_keyer.h"
#include "linesend/keyer_console.h"

namespace cwsuite::linesend {

inline constexpr std::array<int, 5> kParisRows = {15, 0, 17, 8, 18};

class KeyerDialogs {
 public:
  KeyerDialogs(ElementKeyer& keyer, KeyerConsole& console,
               const cwsuite::MorseAlphabet& alphabet)
      : keyer_(keyer), console_(console), alphabet_(alphabet) {}

  // False when the end command was given (its report is written).
  bool commandDialog();
  void weightingDialog();
  void runParisTest();

 private:
  ElementKeyer& keyer_;
  KeyerConsole& console_;
  const cwsuite::MorseAlphabet& alphabet_;
};

}  // namespace cwsuite::linesend
