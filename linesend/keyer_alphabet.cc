/*
 * Joins two parallel tables, codes and characters, into one Morse alphabet that is built on the
 * first call and shared by later ones. The row number is the common index, and it is what a lookup
 * hands to the keying code.
 */
#include "linesend/keyer_alphabet.h"

#include <array>
#include <string_view>

namespace linesend {
namespace {

// Rows 49 to 59 are the keyer's own code groups; "@" is ".-.-..", not the
// ITU ".--.-.", and "|" is eight dots.
constexpr std::array<std::string_view, 60> kCodes = {
    ".-",      "-...",     "-.-.",   "-..",    ".",       "..-.",   "--.",
    "....",    "..",       ".---",   "-.-",    ".-..",    "--",     "-.",
    "---",     ".--.",     "--.-",   ".-.",    "...",     "-",      "..-",
    "...-",    ".--",      "-..-",   "-.--",   "--..",    "-----",  ".----",
    "..---",   "...--",    "....-",  ".....",  "-....",   "--...",  "---..",
    "----.",   ".-.-.-",   "--..--", "-..-.",  "..--..",  "-....-", "-...-",
    "...-..-", "-.--.",    "-.--.-", "-.-.-.", "---...",  ".-.-.",  ".----.",
    ".-..-.",  ".-.-..",   "..--.-", "...-.-", "-...-.-", ".-...",  "-.-.-",
    "...-.",   "........", ".-.-",   "..--",
};

constexpr std::array<std::string_view, 60> kCharacters = {
    "A", "B", "C", "D", "E",  "F", "G", "H",  "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T",  "U", "V", "W",  "X", "Y", "Z", "0", "1", "2", "3",
    "4", "5", "6", "7", "8",  "9", ".", ",",  "/", "?", "-", "=", "$", "(", ")",
    ";", ":", "+", "'", "\"", "@", "_", "\\", "]", "[", "{", "}", "|", "<", ">",
};

}  // namespace

const core::MorseAlphabet& keyerAlphabet() {
  // A function-local static is initialized once, even when several threads make the first call.
  static const core::MorseAlphabet alphabet(kCodes, kCharacters);
  return alphabet;
}

}  // namespace linesend
