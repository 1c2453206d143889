/*
 * Fills one constant record with the texts, accepted answers and settings of this edition, and
 * returns the same object on every call.
 */
#include "cwdrill/cwdrill_edition.h"

#include "cwdrill/cwdrill_alphabet.h"

namespace cwsuite::cwdrill {

const cwsuite::practice::Edition& cwdrillEdition() {
  // The lambda runs once, on the first call, so the fields can be set one by one while the
  // finished object stays const.
  static const cwsuite::practice::Edition edition = [] {
    cwsuite::practice::Edition e;
    // Stores the function, not its result: filling the edition does not build the alphabet.
    e.alphabet = &cwdrillAlphabet;
    e.introductionTitle = "\t\t   Morse Code Practice Program.";
    e.menuLines = {
        "Select source of practice characters. Type:",
        "\t   random    for random characters,",
        "\t   keyboard  to sound characters typed from keyboard,",
        "\t   MORSE.TXT (default filename for practice session),",
        "\t   or type a file name from which to read characters: ",
        "",
    };
    e.sourcePrompt = "Your response: ";
    // Each accepted spelling is listed by itself; "Keyboard" is not among them.
    e.keyboardAnswers = {"keyboard", "KEYBOARD", "k", "K"};
    e.randomAnswers = {"random", "RANDOM"};
    e.responsePrompt = "Type in each character in response to sound? (y or n) ";
    e.speedPrompt = "Enter keying speed in words per minute: ";
    e.startPitch = 600;
    e.usesKeyLine = true;
    e.offersPileup = true;
    e.pauseEraseText = "\t\t\t\t ";
    e.endOfRun = cwsuite::practice::Edition::EndOfRun::kExit;
    e.moduleName = "cwdrill";
    return e;
  }();
  return edition;
}

}  // namespace cwsuite::cwdrill
