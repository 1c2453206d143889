#include "core/paddle/fist_decoder.h"
#include "tests/support/letters_and_digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Keys `text` into the decoder at `dotMs` per dot, each mark and space scaled
// by the factor its place in `stretch` gives (cycled), as a fist would.
std::string key(FistDecoder& decoder, std::string_view text, double dotMs,
                const std::vector<double>& stretch = {1.0}) {
  const MorseAlphabet& alphabet = test_support::lettersAndDigits();
  std::size_t n = 0;
  const auto length = [&](double dots) {
    return Nanos(static_cast<Nanos::rep>(dots * dotMs * 1e6 * stretch[n++ % stretch.size()]));
  };
  bool first = true;
  double pendingSpace = 0;
  for (const char c : text) {
    if (c == ' ') {
      pendingSpace = 7;
      continue;
    }
    const Lookup lookup = alphabet.lookupCharacter(static_cast<unsigned char>(c));
    for (const char symbol : alphabet.code(lookup.row)) {
      if (!first) decoder.space(length(pendingSpace));
      first = false;
      decoder.mark(length(symbol == '.' ? 1 : 3));
      pendingSpace = 1;
    }
    pendingSpace = pendingSpace == 1 ? 3 : pendingSpace;
  }
  decoder.idle(length(10));
  return decoder.takeText();
}

TEST(FistDecoder, ReadsEvenKeying) {
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(60));
  EXPECT_EQ(key(decoder, "PARIS CQ DE DL1ABC 599", 60), "PARIS CQ DE DL1ABC 599 ");
  EXPECT_NEAR(decoder.wordsPerMinute(), 20.0, 0.01);
}

TEST(FistDecoder, ReadsAFistWithUnevenElements) {
  // Marks and spaces 25 % off in a pattern no character repeats in step.
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(60));
  EXPECT_EQ(key(decoder, "THE QUICK BROWN FOX 73", 60, {1.25, 0.8, 0.75, 1.2, 1.0, 0.78, 1.22}),
            "THE QUICK BROWN FOX 73 ");
}

TEST(FistDecoder, FindsTheSpeedFromAWrongFirstGuess) {
  // Guessed at 10 wpm, keyed at 25: the first characters with dits and dahs
  // bring the estimate round.
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(120));
  const std::string text = key(decoder, "ANT TEN ETA EEE TTT", 48);
  EXPECT_EQ(text.substr(text.size() - 8), "EEE TTT ");
  EXPECT_NEAR(decoder.wordsPerMinute(), 25.0, 0.5);
}

TEST(FistDecoder, IdleEndsTheCharacterAndTheWordOnce) {
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(100));
  decoder.mark(milliseconds(100));
  decoder.idle(milliseconds(150));
  EXPECT_EQ(decoder.takeText(), "");
  decoder.idle(milliseconds(200));
  EXPECT_EQ(decoder.takeText(), "E");
  decoder.idle(milliseconds(500));
  decoder.idle(milliseconds(900));
  EXPECT_EQ(decoder.takeText(), " ");
  decoder.space(milliseconds(900));
  decoder.mark(milliseconds(300));
  decoder.finish();
  EXPECT_EQ(decoder.takeText(), "T");
  // Each element once, the space whole: dit, word gap, dah.
  const auto& e = decoder.elements();
  ASSERT_EQ(e.size(), 3U);
  EXPECT_EQ(e[0].kind, KeyedElement::Kind::kDit);
  EXPECT_EQ(e[1].kind, KeyedElement::Kind::kWordGap);
  EXPECT_EQ(e[1].length, milliseconds(900));
  EXPECT_EQ(e[2].kind, KeyedElement::Kind::kDah);
}

TEST(FistDecoder, NoCodeOfTheAlphabetIsAStar) {
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(50));
  for (int i = 0; i < 8; ++i) {
    decoder.mark(milliseconds(50));
    decoder.space(milliseconds(50));
  }
  decoder.mark(milliseconds(50));
  decoder.finish();
  EXPECT_EQ(decoder.takeText(), "*");
  // More marks than any code has, with no gap: cut into pieces, no growth.
  for (int i = 0; i < 100; ++i) {
    decoder.mark(milliseconds(150));
    decoder.space(milliseconds(50));
  }
  decoder.finish();
  EXPECT_LE(decoder.takeText().size(), 10U);
}

TEST(FistDecoder, ElementsCarryTheirLengthsAndTheDot) {
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(60));
  key(decoder, "A", 60);
  // The gap after it counts once it has ended.
  EXPECT_EQ(decoder.elements().size(), 3U);
  decoder.space(milliseconds(180));
  const auto& e = decoder.elements();
  ASSERT_EQ(e.size(), 4U);
  EXPECT_EQ(e[0].kind, KeyedElement::Kind::kDit);
  EXPECT_EQ(e[1].kind, KeyedElement::Kind::kElementGap);
  EXPECT_EQ(e[2].kind, KeyedElement::Kind::kDah);
  EXPECT_EQ(e[2].length, milliseconds(180));
  EXPECT_EQ(e[3].kind, KeyedElement::Kind::kCharacterGap);
  EXPECT_EQ(e[0].dot, milliseconds(60));
}

TEST(FistDecoder, KeepsTheLastElementsOfALongSessionOnly) {
  FistDecoder decoder(test_support::lettersAndDigits(), milliseconds(60));
  // Hours of Es: a dit and a character gap each, the gap's length counting
  // the Es so that the last ones kept can be told apart.
  constexpr int kEs = 50'000;
  std::size_t most = 0;
  for (int i = 0; i < kEs; ++i) {
    decoder.mark(milliseconds(60));
    decoder.space(milliseconds(180) + microseconds(i));
    most = std::max(most, decoder.elements().size());
  }
  EXPECT_EQ(decoder.elementCount(), 2U * kEs);
  EXPECT_LT(most, 2 * FistDecoder::kKeptElements);
  EXPECT_GE(decoder.elements().size(), FistDecoder::kKeptElements);
  EXPECT_EQ(decoder.elements().back().length, milliseconds(180) + microseconds(kEs - 1));
  // The elements since a count: the last E's two, and all that is kept for
  // a count before the oldest kept.
  const auto last = decoder.elementsSince(decoder.elementCount() - 2);
  ASSERT_EQ(last.size(), 2U);
  EXPECT_EQ(last[0].kind, KeyedElement::Kind::kDit);
  EXPECT_EQ(last[1].length, milliseconds(180) + microseconds(kEs - 1));
  EXPECT_EQ(decoder.elementsSince(0).size(), decoder.elements().size());
  EXPECT_TRUE(decoder.elementsSince(decoder.elementCount()).empty());
  EXPECT_EQ(decoder.takeText().size(), static_cast<std::size_t>(kEs));
}

}  // namespace
}  // namespace cwsuite
