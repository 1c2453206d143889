#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "linesend/keyer_alphabet.h"
#include "tests/support/international_codes.h"

namespace linesend {
namespace {

using core::Lookup;
using Kind = Lookup::Kind;
using test_support::digitCode;
using test_support::letterOf;

struct Row {
  const char* character;
  const char* code;
};

TEST(KeyerAlphabetTest, SixtyRowsInTheirOrder) {
  const core::MorseAlphabet& a = keyerAlphabet();
  ASSERT_EQ(a.size(), 60);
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
  const Row marks[] = {
      {".", ".-.-.-"},  {",", "--..--"},   {"/", "-..-."},   {"?", "..--.."},
      {"-", "-....-"},  {"=", "-...-"},    {"$", "...-..-"}, {"(", "-.--."},
      {")", "-.--.-"},  {";", "-.-.-."},   {":", "---..."},  {"+", ".-.-."},
      {"'", ".----."},  {"\"", ".-..-."},  {"@", ".-.-.."},  {"_", "..--.-"},
      {"\\", "...-.-"}, {"]", "-...-.-"},  {"[", ".-..."},   {"{", "-.-.-"},
      {"}", "...-."},   {"|", "........"}, {"<", ".-.-"},    {">", "..--"},
  };
  int row = 36;
  for (const Row& m : marks) {
    SCOPED_TRACE(m.character);
    EXPECT_EQ(a.character(row), m.character);
    EXPECT_EQ(a.code(row), m.code);
    ++row;
  }
}

TEST(KeyerAlphabetTest, EveryRowRoundTripsAndCodesAreDistinct) {
  const core::MorseAlphabet& a = keyerAlphabet();
  std::set<std::string> codes;
  std::size_t longest = 0;
  for (int row = 0; row < a.size(); ++row) {
    SCOPED_TRACE(a.character(row));
    const auto c = static_cast<unsigned char>(a.character(row)[0]);
    EXPECT_EQ(a.lookupCharacter(c).kind, Kind::kRow);
    EXPECT_EQ(a.lookupCharacter(c).row, row);
    EXPECT_TRUE(codes.insert(a.code(row)).second)
        << "code " << a.code(row) << " repeated";
    longest = std::max(longest, a.code(row).size());
  }
  EXPECT_EQ(longest, 8u);
}

TEST(KeyerAlphabetTest, LookupOfTheEdgeKeys) {
  const core::MorseAlphabet& a = keyerAlphabet();
  struct Case {
    const char* name;
    unsigned char input;
    Kind kind;
    int row;
  };
  const Case cases[] = {
      {"double quote", '"', Kind::kRow, 49},
      {"at sign", '@', Kind::kRow, 50},
      {"bar", '|', Kind::kRow, 57},
      {"left brace", '{', Kind::kRow, 55},
      {"right brace", '}', Kind::kRow, 56},
      {"a", 'a', Kind::kRow, 0},
      {"A", 'A', Kind::kRow, 0},
      {"z", 'z', Kind::kRow, 25},
      {"greater than", '>', Kind::kRow, 59},
      {"backslash", '\\', Kind::kRow, 52},
      {"space", ' ', Kind::kWordGap, 0},
      {"carriage return", 13, Kind::kWordGap, 0},
      {"grave accent", '`', Kind::kSkip, 0},
      {"tilde", '~', Kind::kSkip, 0},
      {"exclamation", '!', Kind::kSkip, 0},
      {"number sign", '#', Kind::kSkip, 0},
      {"percent", '%', Kind::kSkip, 0},
      {"ampersand", '&', Kind::kSkip, 0},
      {"asterisk", '*', Kind::kSkip, 0},
      {"tab", 9, Kind::kSkip, 0},
      {"line feed", 10, Kind::kSkip, 0},
      {"backspace", 8, Kind::kSkip, 0},
      {"code 3", 3, Kind::kSkip, 0},
      {"code 0", 0, Kind::kSkip, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lookup l = a.lookupCharacter(c.input);
    EXPECT_EQ(l.kind, c.kind);
    if (c.kind == Kind::kRow) {
      EXPECT_EQ(l.row, c.row);
    }
  }
  EXPECT_EQ(a.code(a.lookupCharacter('@').row), ".-.-..");
  EXPECT_EQ(a.code(a.lookupCharacter('|').row), "........");
}

TEST(KeyerAlphabetTest, OnlySpaceAndReturnAreWordGapsAndHighCodesAreSkipped) {
  const core::MorseAlphabet& a = keyerAlphabet();
  int rows = 0, gaps = 0;
  for (int c = 0; c < 256; ++c) {
    const Lookup l = a.lookupCharacter(static_cast<unsigned char>(c));
    rows += l.kind == Kind::kRow;
    gaps += l.kind == Kind::kWordGap;
    EXPECT_TRUE(c < 128 || l.kind == Kind::kSkip) << "code " << c;
  }
  EXPECT_EQ(rows, 60 + 26);
  EXPECT_EQ(gaps, 2);
}

}  // namespace
}  // namespace linesend
