/*
 * Builds one alphabet from two parallel tables, where a code and its character share an index, on
 * the first call and hands every caller that same object.
 */
#include "tests/support/letters_and_digits.h"

#include <array>
#include <string_view>

namespace test_support {

const cwsuite::MorseAlphabet& lettersAndDigits() {
  // Position alone pairs the tables: the code at index 26, five dashes, belongs to the "0" at
  // index 26, so an insertion must go into both at the same place.
  static constexpr std::array<std::string_view, 36> codes = {
      ".-",    "-...",  "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",
      "..",    ".---",  "-.-",   ".-..",  "--",    "-.",    "---",   ".--.",
      "--.-",  ".-.",   "...",   "-",     "..-",   "...-",  ".--",   "-..-",
      "-.--",  "--..",  "-----", ".----", "..---", "...--", "....-", ".....",
      "-....", "--...", "---..", "----."};
  static constexpr std::array<std::string_view, 36> characters = {
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
      "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
      "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const cwsuite::MorseAlphabet alphabet(codes, characters);
  return alphabet;
}

}  // namespace test_support
