/*
 * Pairs Morse codes with characters in two tables of 60 rows and builds two alphabets from them,
 * each made at the first call of its function and shared by later callers. The first takes the
 * rows as they stand. The second starts from copies of the same rows, gives some characters
 * another code and appends others, so a changed row can reach both.
 */
#include "linesend/keyer_alphabet.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>
#include <string_view>

namespace cwsuite::linesend {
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

// Joined to kCodes by position: character i is keyed with code i, so a row is added or moved in
// both. The PARIS test picks its letters by row number, 15 for P and 0 for A, and would key
// something else after a move.
constexpr std::array<std::string_view, 60> kCharacters = {
    "A", "B", "C", "D", "E",  "F", "G", "H",  "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T",  "U", "V", "W",  "X", "Y", "Z", "0", "1", "2", "3",
    "4", "5", "6", "7", "8",  "9", ".", ",",  "/", "?", "-", "=", "$", "(", ")",
    ";", ":", "+", "'", "\"", "@", "_", "\\", "]", "[", "{", "}", "|", "<", ">",
};

// The keyer's rows with "@", "<" and ">" coded as a logger means them, and
// three more prosigns; "=" (BT) is the keyer's already.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6>
    kNetworkMeanings = {{{"@", ".--.-."},
                         {"<", "...-.-"},
                         {">", "-...-.-"},
                         {"*", ".-.-."},
                         {"!", "...-."},
                         {"&", ".-..."}}};

}  // namespace

const cwsuite::MorseAlphabet& keyerAlphabet() {
  static const cwsuite::MorseAlphabet alphabet(kCodes, kCharacters);
  return alphabet;
}

const cwsuite::MorseAlphabet& networkAlphabet() {
  static const cwsuite::MorseAlphabet alphabet = [] {
    std::vector<std::string_view> codes(kCodes.begin(), kCodes.end());
    std::vector<std::string_view> characters(kCharacters.begin(),
                                             kCharacters.end());
    for (const auto& [character, code] : kNetworkMeanings) {
      const auto at = std::find(characters.begin(), characters.end(),
                                character);
      if (at != characters.end()) {
        // "@" is found at row 50 and only its code changes, so the rows keep their numbers.
        codes[static_cast<std::size_t>(at - characters.begin())] = code;
      } else {
        // "*" is in no row yet and becomes row 60 in both vectors, which must stay equally long
        // for the pairing.
        characters.push_back(character);
        codes.push_back(code);
      }
    }
    return cwsuite::MorseAlphabet(codes, characters);
  }();
  return alphabet;
}

}  // namespace cwsuite::linesend
