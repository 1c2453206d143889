/*
 * Checks the Morse table: which row a byte leads to, which bytes mean a word gap and which tables
 * the constructor refuses. TableRows holds a valid base of 36 rows that the tests extend with
 * marks or damage before calling build. Letters are expected in rows 0 to 25 and digits in rows 26
 * to 35, an order that the refusal cases enforce and the lookup cases count on.
 */
#include "core/morse/morse_alphabet.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cwsuite {
namespace {

using Kind = Lookup::Kind;

// Letters and digits with their codes, then marks of the test's choosing.
struct TableRows {
  // Paired with characters by index: entry i here is the code of entry i there. Any change has to
  // keep the two lists in step.
  std::vector<std::string_view> codes = {
      ".-",    "-...",  "-.-.",  "-..",   ".",     "..-.",  "--.",   "....",
      "..",    ".---",  "-.-",   ".-..",  "--",    "-.",    "---",   ".--.",
      "--.-",  ".-.",   "...",   "-",     "..-",   "...-",  ".--",   "-..-",
      "-.--",  "--..",  "-----", ".----", "..---", "...--", "....-", ".....",
      "-....", "--...", "---..", "----."};
  std::vector<std::string_view> characters = {
      "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
      "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X",
      "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Adds to both lists, so their lengths stay equal, and returns the object itself so that calls
  // can be chained. The views do not own their text; string literals, as used here, live long
  // enough.
  TableRows& mark(std::string_view character, std::string_view code) {
    characters.push_back(character);
    codes.push_back(code);
    return *this;
  }
  // The checks happen in the MorseAlphabet constructor, so a faulty table can be put together
  // freely and throws only here.
  MorseAlphabet build() const { return MorseAlphabet(codes, characters); }
};

TEST(LetterCaseTest, RangesEndExactlyAtTheirLetters) {
  struct Case {
    unsigned char c;
    bool lower, upper, digit;
  };
  // Each range is tried at both ends and one code outside: the grave accent comes just before a,
  // and { just after z. 0xE1 is an accented letter in Latin-1 but counts as none here.
  const Case cases[] = {
      {'a', true, false, false},   {'z', true, false, false},
      {'`', false, false, false},  {'{', false, false, false},
      {'A', false, true, false},   {'Z', false, true, false},
      {'@', false, false, false},  {'[', false, false, false},
      {'0', false, false, true},   {'9', false, false, true},
      {'/', false, false, false},  {':', false, false, false},
      {0xE1, false, false, false}, {0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("code ") + std::to_string(c.c));
    EXPECT_EQ(isLowerLetter(c.c), c.lower);
    EXPECT_EQ(isUpperLetter(c.c), c.upper);
    EXPECT_EQ(isDigitCharacter(c.c), c.digit);
  }
  EXPECT_EQ(toUpperLetter('a'), 'A');
  EXPECT_EQ(toUpperLetter('z'), 'Z');
}

TEST(MorseAlphabetTest, KeepsRowsInTheOrderOfTheLists) {
  const MorseAlphabet alphabet =
      TableRows().mark(".", ".-.-.-").mark("?", "..--..").build();
  ASSERT_EQ(alphabet.size(), 38);
  EXPECT_EQ(alphabet.code(0), ".-");
  EXPECT_EQ(alphabet.character(25), "Z");
  EXPECT_EQ(alphabet.code(26), "-----");
  EXPECT_EQ(alphabet.character(37), "?");
  EXPECT_EQ(alphabet.code(37), "..--..");
  // 36 rows and two marks give indexes 0 to 37, so 38 is the first one out of range.
  EXPECT_THROW(alphabet.code(38), std::out_of_range);
}

TEST(MorseAlphabetTest, LookupFollowsItsRulesInOrder) {
  const MorseAlphabet alphabet = TableRows()
                                     .mark(".", ".-.-.-")
                                     .mark("{", "-.-.-")
                                     .mark("-", "-...-")
                                     .build();
  struct Case {
    const char* name;
    unsigned char input;
    Lookup expected;
  };
  // A default Lookup, written {}, means no match. For a row, the last member is the character
  // after folding, so a gives row 0 with A. Digits start at row 26, which puts 9 in row 35.
  // Carriage return is a word gap, but line feed matches nothing.
  const Case cases[] = {
      {"space", ' ', {Kind::kWordGap, 0, ' '}},
      {"carriage return", 13, {Kind::kWordGap, 0, 13}},
      {"line feed", 10, {}},
      {"tab", 9, {}},
      {"lower a folds", 'a', {Kind::kRow, 0, 'A'}},
      {"lower z folds", 'z', {Kind::kRow, 25, 'Z'}},
      {"upper A", 'A', {Kind::kRow, 0, 'A'}},
      {"digit 0", '0', {Kind::kRow, 26, '0'}},
      {"digit 9", '9', {Kind::kRow, 35, '9'}},
      {"first mark", '.', {Kind::kRow, 36, '.'}},
      // A mark just above "z" is found before folding would touch it.
      {"mark above z", '{', {Kind::kRow, 37, '{'}},
      {"last mark", '-', {Kind::kRow, 38, '-'}},
      {"mark not in this table", '/', {}},
      {"at sign", '@', {}},
      {"left bracket", '[', {}},
      {"grave accent", '`', {}},
      {"code 0", 0, {}},
      {"code 128", 128, {}},
      {"code 255", 255, {}},
      {"a with acute", 0xE1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(alphabet.lookupCharacter(c.input), c.expected);
  }
}

TEST(MorseAlphabetTest, RefusesTablesTheLookupCannotServe) {
  struct Case {
    const char* name;
    TableRows rows;
  };
  std::vector<Case> cases;
  {
    TableRows r;
    r.codes.pop_back();
    cases.push_back({"lists of different length", r});
  }
  {
    TableRows r;
    r.codes.pop_back();
    // Both lists lose their last entry, so the lengths agree at 35 and it is the row count that
    // fails.
    r.characters.pop_back();
    cases.push_back({"fewer than 36 rows", r});
  }
  cases.push_back({"empty code", TableRows().mark(".", "")});
  cases.push_back({"code with another symbol", TableRows().mark(".", ".-x")});
  cases.push_back(
      {"two characters in a row", TableRows().mark("..", ".-.-.-")});
  cases.push_back({"repeated character", TableRows().mark("A", ".-.-.-")});
  {
    TableRows r;
    std::swap(r.characters[0], r.characters[1]);
    // The codes are swapped along with the characters, so every pair is still correct and only the
    // order is wrong.
    std::swap(r.codes[0], r.codes[1]);
    cases.push_back({"letters out of order", r});
  }
  {
    TableRows r;
    // Row 30 belongs to the digit 4, as 30 - 26 = 4.
    r.characters[30] = "X";
    cases.push_back({"digit row holding a letter", r});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.rows.build(), std::invalid_argument);
  }
}

}  // namespace
}  // namespace cwsuite
