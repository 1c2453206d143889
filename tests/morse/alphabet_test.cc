/*
 * Checks which characters the compact edition's alphabet maps to a row, which to a word gap and
 * which it skips.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "morse/morse_alphabet.h"

namespace cwsuite::morse {
namespace {

using cwsuite::Lookup;
using Kind = Lookup::Kind;

TEST(MorseAlphabetRowsTest,
     HyphenIsSentAsTheDoubleDashAndOtherMarksAreSkipped) {
  const cwsuite::MorseAlphabet& a = morseAlphabet();
  // Rows count from 0, so 40 is the last of the 41.
  EXPECT_EQ(a.lookupCharacter('-'), (Lookup{Kind::kRow, 40, '-'}));
  EXPECT_EQ(a.code(a.lookupCharacter('-').row), "-...-");
  for (const unsigned char c : std::string_view("=$();:+'@[`{!#%&*<>_\"")) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c)));
    EXPECT_EQ(a.lookupCharacter(c).kind, Kind::kSkip);
  }
  // Lower case finds the capital's row: A is 0, so Q is 16.
  EXPECT_EQ(a.lookupCharacter('q'), (Lookup{Kind::kRow, 16, 'Q'}));
  // Only the CR of a CR LF pair counts, so a line end makes one word gap, not two.
  EXPECT_EQ(a.lookupCharacter(13).kind, Kind::kWordGap);
  EXPECT_EQ(a.lookupCharacter(10).kind, Kind::kSkip);
}

}  // namespace
}  // namespace cwsuite::morse
