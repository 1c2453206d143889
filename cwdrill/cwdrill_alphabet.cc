/*
 * Holds Morse codes and their characters in two parallel tables and hands both to one shared
 * alphabet, built on the first call.
 */
#include "cwdrill/cwdrill_alphabet.h"

#include <array>
#include <string_view>

namespace cwsuite::cwdrill {
namespace {

// Row order must match kCharacters: index 0 pairs ".-" with "A", index 36 ".-.-.-" with ".". A row
// added or moved in one table needs the same change in the other, and both sizes.
constexpr std::array<std::string_view, 49> kCodes = {
    ".-",      "-...",   "-.-.",   "-..",    ".",      "..-.",   "--.",
    "....",    "..",     ".---",   "-.-",    ".-..",   "--",     "-.",
    "---",     ".--.",   "--.-",   ".-.",    "...",    "-",      "..-",
    "...-",    ".--",    "-..-",   "-.--",   "--..",   "-----",  ".----",
    "..---",   "...--",  "....-",  ".....",  "-....",  "--...",  "---..",
    "----.",   ".-.-.-", "--..--", "-..-.",  "..--..", "-....-", "-...-",
    "...-..-", "-.--.",  "-.--.-", "-.-.-.", "---...", ".-.-.",  ".----.",
};

constexpr std::array<std::string_view, 49> kCharacters = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", ",", "/",
    "?", "-", "=", "$", "(", ")", ";", ":", "+", "'",
};

}  // namespace

const cwsuite::MorseAlphabet& cwdrillAlphabet() {
  // Initialisation of a local static runs once, even when threads race to the first call.
  static const cwsuite::MorseAlphabet alphabet(kCodes, kCharacters);
  return alphabet;
}

}  // namespace cwsuite::cwdrill
