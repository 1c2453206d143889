#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "morse/morse_alphabet.h"
#include "tests/support/international_codes.h"

namespace morse {
namespace {

using core::Lookup;
using Kind = Lookup::Kind;
using test_support::digitCode;
using test_support::letterOf;

TEST(MorseAlphabetRowsTest, LettersDigitsAndFiveMarks) {
  const core::MorseAlphabet& a = morseAlphabet();
  ASSERT_EQ(a.size(), 41);
  for (int row = 0; row < 26; ++row) {
    SCOPED_TRACE(a.character(row));
    EXPECT_EQ(a.character(row), std::string(1, static_cast<char>('A' + row)));
    EXPECT_EQ(letterOf(a.code(row)), 'A' + row);
  }
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(a.character(26 + d), std::to_string(d));
    EXPECT_EQ(a.code(26 + d), digitCode(d));
  }
  const char* marks[][2] = {{".", ".-.-.-"},
                            {",", "--..--"},
                            {"/", "-..-."},
                            {"?", "..--.."},
                            {"-", "-...-"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(marks[i][0]);
    EXPECT_EQ(a.character(36 + i), marks[i][0]);
    EXPECT_EQ(a.code(36 + i), marks[i][1]);
  }
}

TEST(MorseAlphabetRowsTest, EveryRowRoundTripsAndCodesAreDistinct) {
  const core::MorseAlphabet& a = morseAlphabet();
  std::set<std::string> codes;
  std::size_t longest = 0;
  for (int row = 0; row < a.size(); ++row) {
    SCOPED_TRACE(a.character(row));
    const auto c = static_cast<unsigned char>(a.character(row)[0]);
    EXPECT_EQ(a.lookupCharacter(c), (Lookup{Kind::kRow, row, c}));
    EXPECT_TRUE(codes.insert(a.code(row)).second);
    longest = std::max(longest, a.code(row).size());
  }
  EXPECT_EQ(longest, 6u);
  EXPECT_EQ(codes.count("-....-"), 0u);
}

TEST(MorseAlphabetRowsTest,
     HyphenIsSentAsTheDoubleDashAndOtherMarksAreSkipped) {
  const core::MorseAlphabet& a = morseAlphabet();
  EXPECT_EQ(a.lookupCharacter('-'), (Lookup{Kind::kRow, 40, '-'}));
  EXPECT_EQ(a.code(a.lookupCharacter('-').row), "-...-");
  for (const unsigned char c : std::string_view("=$();:+'@[`{!#%&*<>_\"")) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    EXPECT_EQ(a.lookupCharacter(c).kind, Kind::kSkip);
  }
  EXPECT_EQ(a.lookupCharacter('q'), (Lookup{Kind::kRow, 16, 'Q'}));
  EXPECT_EQ(a.lookupCharacter(13).kind, Kind::kWordGap);
  EXPECT_EQ(a.lookupCharacter(10).kind, Kind::kSkip);
}

TEST(MorseAlphabetRowsTest, OnlyTableCharactersAndLowerLettersAreSent) {
  const core::MorseAlphabet& a = morseAlphabet();
  int rows = 0, gaps = 0;
  for (int c = 0; c < 256; ++c) {
    const Lookup l = a.lookupCharacter(static_cast<unsigned char>(c));
    rows += l.kind == Kind::kRow;
    gaps += l.kind == Kind::kWordGap;
    EXPECT_TRUE(c < 128 || l.kind == Kind::kSkip) << "code " << c;
  }
  EXPECT_EQ(rows, 41 + 26);
  EXPECT_EQ(gaps, 2);
}

}  // namespace
}  // namespace morse
