#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "cwdrill/cwdrill_alphabet.h"
#include "tests/support/international_codes.h"

namespace cwdrill {
namespace {

using core::Lookup;
using Kind = Lookup::Kind;
using test_support::digitCode;
using test_support::letterOf;

TEST(CwdrillAlphabetTest, LettersAndDigitsHaveTheirInternationalCodes) {
  const core::MorseAlphabet& a = cwdrillAlphabet();
  ASSERT_EQ(a.size(), 49);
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
}

TEST(CwdrillAlphabetTest, MarksAreTheThirteenRowsInOrder) {
  struct Row {
    const char* character;
    const char* code;
  };
  const Row marks[] = {
      {".", ".-.-.-"}, {",", "--..--"}, {"/", "-..-."},   {"?", "..--.."},
      {"-", "-....-"}, {"=", "-...-"},  {"$", "...-..-"}, {"(", "-.--."},
      {")", "-.--.-"}, {";", "-.-.-."}, {":", "---..."},  {"+", ".-.-."},
      {"'", ".----."},
  };
  const core::MorseAlphabet& a = cwdrillAlphabet();
  int row = 36;
  for (const Row& m : marks) {
    SCOPED_TRACE(m.character);
    EXPECT_EQ(a.character(row), m.character);
    EXPECT_EQ(a.code(row), m.code);
    ++row;
  }
}

TEST(CwdrillAlphabetTest, EveryRowRoundTripsAndCodesAreDistinct) {
  const core::MorseAlphabet& a = cwdrillAlphabet();
  std::set<std::string> codes;
  std::size_t longest = 0;
  for (int row = 0; row < a.size(); ++row) {
    SCOPED_TRACE(a.character(row));
    const auto c = static_cast<unsigned char>(a.character(row)[0]);
    EXPECT_EQ(a.lookupCharacter(c), (Lookup{Kind::kRow, row, c}));
    EXPECT_TRUE(codes.insert(a.code(row)).second)
        << "code " << a.code(row) << " repeated";
    longest = std::max(longest, a.code(row).size());
  }
  EXPECT_EQ(longest, 7u);
  EXPECT_EQ(a.code(42).size(), 7u);
}

TEST(CwdrillAlphabetTest, LookupOfTheEdgeCharacters) {
  const core::MorseAlphabet& a = cwdrillAlphabet();
  struct Case {
    const char* name;
    unsigned char input;
    Lookup expected;
  };
  const Case cases[] = {
      {"a", 'a', {Kind::kRow, 0, 'A'}},
      {"z", 'z', {Kind::kRow, 25, 'Z'}},
      {"A", 'A', {Kind::kRow, 0, 'A'}},
      {"0", '0', {Kind::kRow, 26, '0'}},
      {"9", '9', {Kind::kRow, 35, '9'}},
      {".", '.', {Kind::kRow, 36, '.'}},
      {"'", '\'', {Kind::kRow, 48, '\''}},
      {"/ below 0", '/', {Kind::kRow, 38, '/'}},
      {": above 9", ':', {Kind::kRow, 46, ':'}},
      {"space", ' ', {Kind::kWordGap, 0, ' '}},
      {"carriage return", 13, {Kind::kWordGap, 0, 13}},
      {"line feed", 10, {}},
      {"tab", 9, {}},
      {"at sign", '@', {}},
      {"left bracket", '[', {}},
      {"grave accent", '`', {}},
      {"left brace", '{', {}},
      {"exclamation", '!', {}},
      {"number sign", '#', {}},
      {"percent", '%', {}},
      {"ampersand", '&', {}},
      {"asterisk", '*', {}},
      {"less than", '<', {}},
      {"greater than", '>', {}},
      {"underscore", '_', {}},
      {"double quote", '"', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.lookupCharacter(c.input), c.expected);
  }
}

TEST(CwdrillAlphabetTest, OnlyTableCharactersAndLowerLettersAreSent) {
  const core::MorseAlphabet& a = cwdrillAlphabet();
  int rows = 0, gaps = 0;
  for (int c = 0; c < 256; ++c) {
    const Lookup l = a.lookupCharacter(static_cast<unsigned char>(c));
    if (l.kind == Kind::kRow) ++rows;
    if (l.kind == Kind::kWordGap) ++gaps;
    EXPECT_TRUE(c < 128 || l.kind == Kind::kSkip) << "code " << c;
  }
  EXPECT_EQ(rows, 49 + 26);
  EXPECT_EQ(gaps, 2);
}

}  // namespace
}  // namespace cwdrill
