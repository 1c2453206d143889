/*
 * Checks which table row, word gap or skip a character gives in two Morse alphabets, the keyer's
 * own and the one for network text. Both tests send single characters through lookupCharacter and
 * pass the row it returns to code to read the dots and dashes. The two tables give some characters
 * different codes, so an expectation for one can't be copied to the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "linesend/keyer_alphabet.h"

namespace cwsuite::linesend {
namespace {

using cwsuite::Lookup;
using Kind = Lookup::Kind;

// Letters ignore case, so 'a' and 'A' both give row 0. The row numbers are positions in the table,
// so inserting a row moves the expectations after it.
TEST(KeyerAlphabetTest, LookupOfTheEdgeKeys) {
  const cwsuite::MorseAlphabet& a = keyerAlphabet();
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
    // For gaps and skips the 0 in the row column is a filler and isn't compared.
    if (c.kind == Kind::kRow) {
      EXPECT_EQ(l.row, c.row);
    }
  }
  EXPECT_EQ(a.code(a.lookupCharacter('@').row), ".-.-..");
  EXPECT_EQ(a.code(a.lookupCharacter('|').row), "........");
}

// '@' is .--.-. here but .-.-.. in the keyer's table.
TEST(KeyerAlphabetTest, NetworkTextUsesTheLoggersProsigns) {
  const cwsuite::MorseAlphabet& a = networkAlphabet();
  const struct {
    unsigned char input;
    const char* code;
  } cases[] = {
      {'*', ".-.-."},   {'<', "...-.-"}, {'>', "-...-.-"}, {'!', "...-."},
      {'&', ".-..."},   {'=', "-...-"},  {'@', ".--.-."},  {'A', ".-"},
      {'z', "--.."},    {'?', "..--.."}, {'/', "-..-."},   {'\\', "...-.-"},
      {'|', "........"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.input)));
    const Lookup l = a.lookupCharacter(c.input);
    // The row is used as an index next, so a wrong kind must stop the test here.
    ASSERT_EQ(l.kind, Kind::kRow);
    EXPECT_EQ(a.code(l.row), c.code);
  }
  EXPECT_EQ(a.lookupCharacter(' ').kind, Kind::kWordGap);
  EXPECT_EQ(a.lookupCharacter('#').kind, Kind::kSkip);
  EXPECT_EQ(a.lookupCharacter(0xFF).kind, Kind::kSkip);
  // The keyboard's table is left as it is.
  EXPECT_EQ(keyerAlphabet().code(keyerAlphabet().lookupCharacter('<').row),
            ".-.-");
  EXPECT_EQ(keyerAlphabet().lookupCharacter('*').kind, Kind::kSkip);
}

}  // namespace
}  // namespace cwsuite::linesend
