// The word and abbreviation lists: the words all English (Debian's
// wamerican list), none twice, and every abbreviation sendable.
#include "practice/word_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "cwdrill/cwdrill_edition.h"
#include "morse/morse_edition.h"
#include "practice/abbreviation_list.h"

namespace {

// The standard American English word list of Debian's wamerican package.
constexpr const char* kDictionary = "/usr/share/dict/words";

// Loads the whole dictionary into a set, then looks up each word of the list in it. The comparison
// is exact, case included.
TEST(WordListTest, EveryWordIsInTheStandardWordListAndNoneTwice) {
  std::ifstream in(kDictionary);
  // Stops here if the file can't be opened; otherwise every word would be reported as missing.
  ASSERT_TRUE(in) << kDictionary << " is missing: install wamerican";
  std::set<std::string> dictionary;
  for (std::string w; std::getline(in, w);) dictionary.insert(w);
  std::set<std::string_view> seen;
  const auto words = cwsuite::practice::commonWords();
  EXPECT_EQ(words.size(), std::size_t(cwsuite::practice::kCommonWordCount));
  for (std::string_view w : words) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(dictionary.count(std::string(w))) << "not in " << kDictionary;
    // insert reports false in second when the word is already in the set.
    EXPECT_TRUE(seen.insert(w).second) << "twice";
    EXPECT_EQ(w.find_first_not_of("abcdefghijklmnopqrstuvwxyzI"),
              std::string_view::npos);
  }
}

TEST(WordListTest, TheFirstNAreTheCommonest) {
  // A shorter list must be the start of the full one, checked at its first and last entry. Asking
  // for more than there is gives the whole list.
  const auto fifty = cwsuite::practice::commonWords(50);
  ASSERT_EQ(fifty.size(), 50u);
  EXPECT_EQ(fifty.front(), "the");
  EXPECT_EQ(fifty[49], cwsuite::practice::commonWords()[49]);
  EXPECT_EQ(cwsuite::practice::commonWords(9999).size(),
            std::size_t(cwsuite::practice::kCommonWordCount));
}

TEST(AbbreviationListTest, EachIsSendableInBothEditionsAndNoneTwice) {
  std::set<std::string_view> seen;
  for (const cwsuite::MorseAlphabet* alphabet :
       {&cwsuite::cwdrill::cwdrillEdition().alphabet(), &cwsuite::morse::morseEdition().alphabet()}) {
    for (std::string_view a : cwsuite::practice::cwAbbreviations()) {
      SCOPED_TRACE(a);
      // A prosign is written in angle brackets, which are not sent. They are cut off before the
      // lookup, so <AR> is checked as A and R.
      const bool prosign = a.front() == '<';
      if (prosign) {
        EXPECT_EQ(a.back(), '>');
      }
      for (char c : prosign ? a.substr(1, a.size() - 2) : a)
        EXPECT_EQ(alphabet->lookupCharacter(static_cast<unsigned char>(c)).kind,
                  cwsuite::Lookup::Kind::kRow) << c;
      // The same list is walked once per alphabet, so duplicates are looked for in the first pass
      // only; in the second each entry would already be in the set.
      if (alphabet == &cwsuite::cwdrill::cwdrillEdition().alphabet()) {
        EXPECT_TRUE(seen.insert(a).second) << "twice";
      }
    }
  }
  // Guards against an empty list, which would pass the loops unchecked, and shows that prosigns,
  // letter codes and numbers are all present.
  EXPECT_TRUE(seen.count("<AR>") && seen.count("QRS") && seen.count("73"));
}

}  // namespace
