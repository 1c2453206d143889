// Material cut into what the loop sends: characters, gaps, line ends where
// a word would not fit, prosigns whole, and where each item ends.
#include "practice/material_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cwdrill/cwdrill_edition.h"

namespace {

class GivenItems final : public cwsuite::practice::MaterialSource {
 public:
  GivenItems(std::vector<std::string> items, bool ownLines)
      : items_(std::move(items)), ownLines_(ownLines) {}
  std::string nextItem() override { return items_[next_++ % items_.size()]; }
  bool ownLines() const override { return ownLines_; }

 private:
  std::vector<std::string> items_;
  bool ownLines_;
  std::size_t next_ = 0;
};

// The units of `count` steps as text, '|' marking each item's end, '\r' as
// "\n", prosigns as "{code}".
std::string take(cwsuite::practice::MaterialStream& stream, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const cwsuite::practice::MaterialUnit u = stream.next();
    out += u.prosign() ? "{" + u.code + "}" : u.text == "\r" ? "\n" : u.text;
    if (stream.atItemEnd()) out += '|';
  }
  return out;
}

cwsuite::practice::MaterialStream streamOf(std::vector<std::string> items,
                                  bool ownLines = false) {
  return cwsuite::practice::MaterialStream(
      std::make_unique<GivenItems>(std::move(items), ownLines),
      cwsuite::cwdrill::cwdrillEdition().alphabet());
}

TEST(MaterialStreamTest, ItemsArePartedByGapsAndEndWhereTheirLastCharacterIs) {
  cwsuite::practice::MaterialStream s = streamOf({"W1AW", "DL1ABC"});
  EXPECT_EQ(take(s, 16), "W1AW| DL1ABC| W1AW|");
  EXPECT_EQ(s.itemsGiven(), 3);
}

TEST(MaterialStreamTest, AProsignIsOneUnitWithItsLettersCodesRunTogether) {
  cwsuite::practice::MaterialStream s = streamOf({"73 <SK>", "<AR>", "<#>"});
  EXPECT_EQ(take(s, 10), "73 {...-.-}| {.-.-.}| <#>|");
}

TEST(MaterialStreamTest, AWordThatWouldPassTheLineStartsTheNext) {
  // 19 items of four characters and a gap: 94 columns.
  cwsuite::practice::MaterialStream s = streamOf({"ABCD"});
  const std::string text = take(s, 19 * 5 - 1);
  const std::size_t lineEnd = text.find('\n');
  ASSERT_NE(lineEnd, std::string::npos);
  // 16 items fill 79 columns; the 17th would reach column 84.
  EXPECT_EQ(text.substr(0, lineEnd).size(), 16u * 5 - 1 + 16);
  // Inside a long item too: the line is cut between its words.
  cwsuite::practice::MaterialStream q = streamOf({std::string(70, 'E') + " TTTTTTTTTT"});
  EXPECT_EQ(take(q, 81), std::string(70, 'E') + "\nTTTTTTTTTT|");
}

TEST(MaterialStreamTest, ItemsOnLinesOfTheirOwnStartEachOnANewLine) {
  cwsuite::practice::MaterialStream s = streamOf({"CQ DE K1AB K", "K1AB DE W1AW K"}, true);
  EXPECT_EQ(take(s, 27), "CQ DE K1AB K|\nK1AB DE W1AW K|");
}

}  // namespace
