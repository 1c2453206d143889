/*
 * Fills one Edition with the compact program's texts and settings in a lambda that runs on the
 * first call; later calls return the same constant object.
 */
#include "morse/morse_edition.h"

#include "morse/morse_alphabet.h"

namespace cwsuite::morse {

const cwsuite::practice::Edition& morseEdition() {
  static const cwsuite::practice::Edition edition = [] {
    cwsuite::practice::Edition e;
    // Holds the function itself, not its result, so filling the edition does not build the
    // alphabet.
    e.alphabet = &morseAlphabet;
    e.introductionTitle = "              Morse Code Practice Program.";
    e.menuLines = {
        "Select source of practice characters. Type:",
        "      random    for random characters,",
        "      keyboard  to sound characters typed from keyboard,",
        "      MORSE.TXT (default filename for practice session),",
        "      or type a file name from which to read characters: ",
    };
    // The line input writes "? " for an empty prompt.
    e.sourcePrompt = "";
    e.keyboardAnswers = {"keyboard"};
    e.randomAnswers = {"random"};
    e.responsePrompt = "type in each character in response to sound? (y or n) ";
    e.speedPrompt = "words per minute? ";
    e.startPitch = 750;
    e.usesKeyLine = false;
    // Keep the parentheses: with braces this would be a two-character string, code 27 and a space,
    // instead of 27 spaces.
    e.pauseEraseText = std::string(27, ' ');
    e.endOfRun = cwsuite::practice::Edition::EndOfRun::kStopReport;
    e.moduleName = "morse";
    return e;
  }();
  return edition;
}

}  // namespace cwsuite::morse
