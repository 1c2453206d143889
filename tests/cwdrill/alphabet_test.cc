/*
 * Checks a table of single characters against the lookup result expected for each, chosen mostly
 * at the edges of the letter and digit ranges, where a comparison off by one would show.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cwdrill/cwdrill_alphabet.h"

namespace cwsuite::cwdrill {
namespace {

using cwsuite::Lookup;
using Kind = Lookup::Kind;

TEST(CwdrillAlphabetTest, LookupOfTheEdgeCharacters) {
  const cwsuite::MorseAlphabet& a = cwdrillAlphabet();
  struct Case {
    const char* name;
    unsigned char input;
    Lookup expected;
  };
  // Rows run A to Z as 0 to 25, then the digits from 26, so '9' is 26 + 9 = 35, and punctuation
  // follows from 36. Small letters give the row and the character of the capital. The neighbours
  // of the letter ranges, '@', '[', '`' and '{', must equal a default Lookup.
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

}  // namespace
}  // namespace cwsuite::cwdrill
