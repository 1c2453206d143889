// The three programs' alphabets over one table: every row in its place with
// its international code, every character found again by the lookup, no code
// twice, and only the table's characters (and the lower-case letters) sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/morse/morse_alphabet.h"
#include "cwdrill/cwdrill_alphabet.h"
#include "linesend/keyer_alphabet.h"
#include "morse/morse_alphabet.h"
#include "tests/support/international_codes.h"

namespace {

using cwsuite::Lookup;
using Kind = Lookup::Kind;
using test_support::digitCode;
using test_support::letterOf;

// One expected row: the character as a string and its code in dots and dashes.
struct Mark {
  const char* character;
  const char* code;
};

struct AlphabetCase {
  const char* name;
  // A reference, so the alphabet must live as long as the static table of cases below.
  const cwsuite::MorseAlphabet& alphabet;
  // The rows after the letters and digits, in order.
  std::vector<Mark> marks;
  // The length of the longest code in the whole alphabet: 7 for cwdrill, from "$", and 8 for
  // linesend, from "|".
  std::size_t longestCode;
};

const std::vector<AlphabetCase>& alphabets() {
  static const std::vector<AlphabetCase> cases = {
      {"cwdrill",
       cwsuite::cwdrill::cwdrillAlphabet(),
       {{".", ".-.-.-"}, {",", "--..--"}, {"/", "-..-."}, {"?", "..--.."},
        {"-", "-....-"}, {"=", "-...-"}, {"$", "...-..-"}, {"(", "-.--."},
        {")", "-.--.-"}, {";", "-.-.-."}, {":", "---..."}, {"+", ".-.-."},
        {"'", ".----."}},
       7},
      // The compact edition sends the hyphen as the double dash.
      {"morse",
       cwsuite::morse::morseAlphabet(),
       {{".", ".-.-.-"}, {",", "--..--"}, {"/", "-..-."}, {"?", "..--.."},
        {"-", "-...-"}},
       6},
      {"linesend",
       cwsuite::linesend::keyerAlphabet(),
       {{".", ".-.-.-"},  {",", "--..--"},   {"/", "-..-."},   {"?", "..--.."},
        {"-", "-....-"},  {"=", "-...-"},    {"$", "...-..-"}, {"(", "-.--."},
        {")", "-.--.-"},  {";", "-.-.-."},   {":", "---..."},  {"+", ".-.-."},
        {"'", ".----."},  {"\"", ".-..-."},  {"@", ".-.-.."},  {"_", "..--.-"},
        {"\\", "...-.-"}, {"]", "-...-.-"},  {"[", ".-..."},   {"{", "-.-.-"},
        {"}", "...-."},   {"|", "........"}, {"<", ".-.-"},    {">", "..--"}},
       8},
  };
  // The vector is static, so it is built at the first call and the returned reference stays valid
  // for each test.
  return cases;
}

TEST(AlphabetsTest, LettersDigitsAndMarksInTheirRowsWithTheirCodes) {
  for (const AlphabetCase& c : alphabets()) {
    SCOPED_TRACE(c.name);
    const cwsuite::MorseAlphabet& a = c.alphabet;
    // ASSERT, not EXPECT: with a wrong size the loops below could ask for rows that do not exist.
    ASSERT_EQ(a.size(), cwsuite::MorseAlphabet::kFirstMarkRow +
                            static_cast<int>(c.marks.size()));
    for (int row = 0; row < 26; ++row) {
      SCOPED_TRACE(a.character(row));
      EXPECT_EQ(a.character(row), std::string(1, static_cast<char>('A' + row)));
      // Goes from code back to letter, so row 0 must decode to A and row 25 to Z.
      EXPECT_EQ(letterOf(a.code(row)), 'A' + row);
    }
    for (int d = 0; d < 10; ++d) {
      SCOPED_TRACE(d);
      // The digits follow the 26 letters with 0 first, so row 26 is "0" and row 35 is "9".
      EXPECT_EQ(a.character(26 + d), std::to_string(d));
      EXPECT_EQ(a.code(26 + d), digitCode(d));
    }
    int row = cwsuite::MorseAlphabet::kFirstMarkRow;
    for (const Mark& m : c.marks) {
      SCOPED_TRACE(m.character);
      EXPECT_EQ(a.character(row), m.character);
      EXPECT_EQ(a.code(row), m.code);
      ++row;
    }
  }
}

TEST(AlphabetsTest, EveryRowRoundTripsAndNoCodeIsUsedTwice) {
  for (const AlphabetCase& c : alphabets()) {
    SCOPED_TRACE(c.name);
    const cwsuite::MorseAlphabet& a = c.alphabet;
    std::set<std::string> codes;
    std::size_t longest = 0;
    for (int row = 0; row < a.size(); ++row) {
      SCOPED_TRACE(a.character(row));
      // The lookup takes one byte, so the first byte of the row's character stands for it.
      const auto ch = static_cast<unsigned char>(a.character(row)[0]);
      EXPECT_EQ(a.lookupCharacter(ch), (Lookup{Kind::kRow, row, ch}));
      // insert() reports false in second when the code is already in the set. The compact edition
      // passes with "-...-" for its hyphen because it has no "=" row.
      EXPECT_TRUE(codes.insert(a.code(row)).second)
          << "code " << a.code(row) << " repeated";
      longest = std::max(longest, a.code(row).size());
    }
    EXPECT_EQ(longest, c.longestCode);
  }
}

TEST(AlphabetsTest, OnlyTableCharactersAndLowerLettersAreSent) {
  for (const AlphabetCase& c : alphabets()) {
    SCOPED_TRACE(c.name);
    const cwsuite::MorseAlphabet& a = c.alphabet;
    int rows = 0, gaps = 0;
    // An int counter, since an unsigned char would wrap to 0 after 255 and never reach 256.
    for (int code = 0; code < 256; ++code) {
      const Lookup l = a.lookupCharacter(static_cast<unsigned char>(code));
      // The comparison adds 1 or 0, so rows counts bytes, not distinct rows: A and a both count
      // for row 0.
      rows += l.kind == Kind::kRow;
      gaps += l.kind == Kind::kWordGap;
      // Bytes from 128 up must be skipped; below that, the two totals after the loop do the
      // checking.
      EXPECT_TRUE(code < 128 || l.kind == Kind::kSkip) << "code " << code;
    }
    // Each row once, and a..z folded onto A..Z.
    EXPECT_EQ(rows, a.size() + 26);
    // Space and carriage return.
    EXPECT_EQ(gaps, 2);
  }
}

}  // namespace
