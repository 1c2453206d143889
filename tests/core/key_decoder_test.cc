/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the events that come back, flattened to
 * short strings by names(). The decoder has two inputs, feed() for bytes and elapse() for passing
 * time, since an Escape byte can be the key itself or the start of a sequence. Bytes held back for
 * that reason show as waiting(), and a later feed() or elapse() settles them. Each table row gets
 * a fresh decoder, so nothing held leaks into the next one.
 */
#include "core/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

// Events as short strings: "a", "\r", "0+72", "<break>".
std::vector<std::string> names(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kBreak) {
      out.push_back("<break>");
    } else if (e.key.size() == 2 && e.key[0] == '\0') {
      // The cast keeps codes above 127 positive where char is signed: 133 gives "0+133", not
      // "0+-123".
      out.push_back("0+" +
                    std::to_string(static_cast<unsigned char>(e.key[1])));
    } else {
      out.push_back(e.key);
    }
  }
  return out;
}

using Names = std::vector<std::string>;

TEST(KeyDecoderTest, DecodesKeysOfBothCursorModesAndOrdinaryBytes) {
  struct Case {
    const char* bytes;
    Names expected;
  };
  // Several sequences stand for one key: ESC O P, ESC [11~ and ESC [[A all give 0+59. Line feed
  // and carriage return both become \r, 0x7f and \b both become \b.
  const Case cases[] = {
      {"\x1b[A", {"0+72"}},
      {"\x1b[B", {"0+80"}},
      {"\x1b[D", {"0+75"}},
      {"\x1b[C", {"0+77"}},
      {"\x1bOA", {"0+72"}},
      {"\x1bOB", {"0+80"}},
      {"\x1bOD", {"0+75"}},
      {"\x1bOC", {"0+77"}},
      {"\x1bOP", {"0+59"}},
      {"\x1b[11~", {"0+59"}},
      {"\x1b[[A", {"0+59"}},
      {"\x1b[20~", {"0+67"}},
      {"\x1b[21~", {"0+68"}},
      {"\x1b[23~", {"0+133"}},
      {"\x1b[24~", {"0+134"}},
      {"\x1b[H", {"0+71"}},
      {"\x1b[4~", {"0+79"}},
      {"\x1b[5~", {"0+73"}},
      {"\x1b[6~", {"0+81"}},
      {"\x1b[2~", {"0+82"}},
      {"\x1b[3~", {"0+83"}},
      {"a", {"a"}},
      {"\r", {"\r"}},
      {"\n", {"\r"}},
      {"\x7f", {"\b"}},
      {"\b", {"\b"}},
      {"\t", {"\t"}},
      {"\x03", {"<break>"}},
      {"ab\x1b[Bc", {"a", "b", "0+80", "c"}},
  };
  for (const Case& c : cases) {
    // PrintToString escapes the control bytes, so a failing row can be read in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    KeyDecoder decoder;
    EXPECT_EQ(names(decoder.feed(c.bytes)), c.expected);
    EXPECT_FALSE(decoder.waiting());
  }
}

TEST(KeyDecoderTest, LoneEscapeIsDeliveredOnlyAfterTheTimeout) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b").empty());
  EXPECT_TRUE(decoder.waiting());
  EXPECT_TRUE(decoder.elapse(milliseconds(10)).empty());
  // A full timeout on top of the 10 ms, so this holds whether or not the earlier wait counts.
  EXPECT_EQ(names(decoder.elapse(KeyDecoder::kEscapeTimeout)), (Names{"\x1b"}));
  EXPECT_FALSE(decoder.waiting());
}

TEST(KeyDecoderTest, ArrowSplitOverReadsIsOneKey) {
  for (const std::vector<std::string>& reads :
       {std::vector<std::string>{"\x1b", "[A"},
        {"\x1b", "[", "A"},
        {"\x1b[", "A"}}) {
    SCOPED_TRACE(reads.size());
    KeyDecoder decoder;
    Names got;
    for (const auto& r : reads) {
      for (auto& n : names(decoder.feed(r))) got.push_back(n);
      // Time passes after each read, but too little to release a held Escape as a key of its own.
      for (auto& n : names(decoder.elapse(milliseconds(5)))) got.push_back(n);
    }
    EXPECT_EQ(got, (Names{"0+72"}));
  }
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  struct Case {
    const char* bytes;
    Names expected;
  };
  // An ordinary byte follows each sequence in the same read. Only that byte may come out, so the
  // decoder has to find where a sequence it does not know ends: in the first row the A ends it and
  // x is the next key.
  const Case cases[] = {
      {"\x1b[1;5Ax", {"x"}},   // Ctrl-Up
      {"\x1b[200~y", {"y"}},   // bracketed paste start
      {"\x1b[?1;2cz", {"z"}},  // a device attribute report
      {"\x1bOxw", {"w"}},      // an SS3 key we do not know
      {"\x1b[[Zv", {"v"}},     // a linux-console form we do not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    KeyDecoder decoder;
    EXPECT_EQ(names(decoder.feed(c.bytes)), c.expected);
  }
}

TEST(KeyDecoderTest, UnfinishedUnknownSequenceWaitsForItsEnd) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed("\x1b[1;5").empty());
  EXPECT_TRUE(decoder.waiting());
  // The D ends the sequence begun in the earlier read, which leaves only k as a key.
  EXPECT_EQ(names(decoder.feed("Dk")), (Names{"k"}));
}

TEST(KeyDecoderTest, EscapeFollowedByAnOrdinaryKeyIsBothKeys) {
  KeyDecoder decoder;
  // The literal is split because a hex escape takes every hex digit after it: "\x1b2" would be one
  // escape.
  EXPECT_EQ(names(decoder.feed("\x1b"
                               "2")),
            (Names{"\x1b", "2"}));
  // The second Escape cannot continue the first, so the first is a key and the second opens the
  // arrow.
  EXPECT_EQ(names(decoder.feed("\x1b\x1b[A")), (Names{"\x1b", "0+72"}));
  // Escape and "[" typed quickly: after the timeout both are keys.
  EXPECT_TRUE(decoder.feed("\x1b[").empty());
  EXPECT_EQ(names(decoder.elapse(milliseconds(30))), (Names{"\x1b", "["}));
}

TEST(KeyDecoderTest, TerminalsOwnSequencesAreUsed) {
  // A sequence no fallback knows, as a terminfo entry could give it.
  KeyDecoder plain;
  EXPECT_EQ(names(plain.feed("\x1bXY")), (Names{"\x1b", "X", "Y"}));
  KeyDecoder withEntry(
      {KeySequence{"\x1bXY", scan::kF9}, KeySequence{"\x7f", scan::kDelete}});
  EXPECT_EQ(names(withEntry.feed("\x1bXY")), (Names{"0+67"}));
  // Strings that do not start with Escape stay ordinary bytes.
  EXPECT_EQ(names(withEntry.feed("\x7f")), (Names{"\b"}));
}

}  // namespace
}  // namespace cwsuite
