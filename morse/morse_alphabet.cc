/*
 * Two parallel tables, codes and characters, are joined by row into one alphabet object, which the
 * first call builds and every call returns by reference.
 */
#include "morse/morse_alphabet.h"

#include <array>
#include <string_view>

namespace cwsuite::morse {
namespace {

// Row 40 gives "-" the code that cwdrill gives to "="; this edition's own data.
constexpr std::array<std::string_view, 41> kCodes = {
    ".-",    "-...",   "-.-.",   "-..",   ".",      "..-.",  "--.",
    "....",  "..",     ".---",   "-.-",   ".-..",   "--",    "-.",
    "---",   ".--.",   "--.-",   ".-.",   "...",    "-",     "..-",
    "...-",  ".--",    "-..-",   "-.--",  "--..",   "-----", ".----",
    "..---", "...--",  "....-",  ".....", "-....",  "--...", "---..",
    "----.", ".-.-.-", "--..--", "-..-.", "..--..", "-...-",
};

// Row n here belongs to row n of kCodes, so change both together: row 26 pairs "0" with "-----".
// An entry too many fails to compile, but a missing one silently becomes an empty view.
constexpr std::array<std::string_view, 41> kCharacters = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1",
    "2", "3", "4", "5", "6", "7", "8", "9", ".", ",", "/", "?", "-",
};

}  // namespace

const cwsuite::MorseAlphabet& morseAlphabet() {
  static const cwsuite::MorseAlphabet alphabet(kCodes, kCharacters);
  return alphabet;
}

}  // namespace cwsuite::morse
