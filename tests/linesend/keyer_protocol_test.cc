// The network keyer protocol as cwdaemon's own functional tests expect it
// (its unattended request cases: plain, caret, reply, reset, exit): each
// case sends the same datagrams, reads the key line back as text and
// checks the reply's bytes and that it comes at the last key-up. On the
// virtual clock at 20 wpm.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "linesend/keyer_alphabet.h"
#include "tests/linesend/keyer_fixture.h"
#include "tests/support/scripted_datagram_port.h"

namespace linesend_test {
namespace {

// A literal's bytes, NULs included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string kEsc = "\x1b";

// The key line read back as text: 120-step marks are dots, 360 dashes; a
// space of 360 ends a character, 1080 a word.
std::string textKeyed(const VirtualKeyer& v) {
  std::map<std::string, char> byCode;
  const cwsuite::MorseAlphabet& a = cwsuite::linesend::networkAlphabet();
  // The protocol's own characters were added last: they win.
  for (int row = 0; row < a.size(); ++row) byCode[a.code(row)] = a.character(row)[0];
  std::string text, code;
  long lastUp = -1, down = 0;
  auto endCharacter = [&] {
    if (code.empty()) return;
    text += byCode.count(code) ? byCode[code] : '#';
    code.clear();
  };
  for (const auto& w : v.line.writes) {
    const long at = v.stepsAt(w.at);
    if (w.value & cwsuite::kBreakBit) {
      if (lastUp >= 0 && at - lastUp >= 360) endCharacter();
      if (lastUp >= 0 && at - lastUp >= 1080) text += ' ';
      down = at;
    } else {
      code += at - down == 120 ? '.' : at - down == 360 ? '-' : '?';
      lastUp = at;
    }
  }
  endCharacter();
  return text;
}

struct ProtocolCase {
  const char* name;
  std::string escRequest;  // sent first when not empty
  std::string request;     // plain or caret
  std::string reply;       // the bytes expected back, "" for none
  std::string morse;       // what the key line says
};

void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

const std::string k300(300, 'r');

const ProtocolCase kCases[] = {
    // request_plain
    {"PlainShort", "", "paris abc", "", "PARIS ABC"},
    // request_esc_reply: "h", the text before any NUL and "\r\n" after the
    // next text is keyed.
    {"ReplyEmpty", kEsc + "h", "paris two", "h\r\n", "PARIS TWO"},
    {"ReplyEmptyWithNul", kEsc + bytes("h\0"), "paris", "h\r\n",
     "PARIS"},
    {"ReplyOneLetter", kEsc + "hX", "first", "hX\r\n", "FIRST"},
    {"ReplyWord", kEsc + "hreply", "victor", "hreply\r\n", "VICTOR"},
    {"ReplyWordWithNul", kEsc + bytes("hGREEN\0"), "locus",
     "hGREEN\r\n", "LOCUS"},
    {"ReplySentence", kEsc + "hThis is a reply to your 27th request.",
     "summer", "hThis is a reply to your 27th request.\r\n", "SUMMER"},
    {"ReplyAndTextWithByte255",
     kEsc + bytes("hl\xff" "zard"),
     bytes("passen\xff" "er\0"),
     bytes("hl\xff" "zard\r\n"), "PASSENER"},
    // cwdaemon cuts a request at its 256-byte buffer; linesend takes the
    // whole datagram (up to its NUL).
    {"ReplyLongerThan256Bytes", kEsc + "h" + k300, "paris",
     "h" + k300 + "\r\n", "PARIS"},
    // request_caret
    {"CaretMixed", "", "22 crows, 1 stork?^", "22 crows, 1 stork?\r\n",
     "22 CROWS, 1 STORK?"},
    {"CaretMessageAfterCaret", "", "Fun^Joy^", "Fun\r\n", "FUN"},
    {"CaretTwoCarets", "", "Monday^^", "Monday\r\n", "MONDAY"},
    {"CaretTwoWords", "", "Hello world!^", "Hello world!\r\n",
     "HELLO WORLD!"},
    {"CaretEmpty", "", "^", "", ""},
    {"CaretEmptyWithNul", "", bytes("^\0"), "", ""},
    {"CaretOneCharacter", "", "f^", "f\r\n", "F"},
    {"CaretWord", "", "Paris^", "Paris\r\n", "PARIS"},
    {"CaretWordWithNul", "", bytes("Paris^\0"), "Paris\r\n",
     "PARIS"},
    {"CaretLeadingSpace", "", " London^", " London\r\n", "LONDON"},
    {"CaretTrailingSpace", "", "when, now = right: ^",
     "when, now = right: \r\n", "WHEN, NOW = RIGHT:"},
    {"CaretWithByte255", "", bytes("passen\xff" "er^"),
     bytes("passen\xff" "er\r\n"), "PASSENER"},
};

class KeyerProtocolTest : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(KeyerProtocolTest, KeyedAndAnsweredAsTheProtocolsTestsExpect) {
  const ProtocolCase& c = GetParam();
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  port.at(v.start_, kEsc + "2 20");
  if (!c.escRequest.empty()) port.at(v.start_, c.escRequest);
  port.at(v.start_, c.request);
  // A reset between two texts leaves the keyer keying (reset_register_callback).
  port.at(v.start_ + std::chrono::seconds(30), kEsc + "0");
  port.at(v.start_ + std::chrono::seconds(30), kEsc + "2 20");
  port.at(v.start_ + std::chrono::seconds(30), "e");
  // request_esc_exit: the exit ends the program.
  port.at(v.start_ + std::chrono::seconds(35), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(v.stepsAt(v.clock.now()), 70000);
  ASSERT_FALSE(v.line.writes.empty());
  const std::string all = textKeyed(v);
  // The "e" after the reset is the last character keyed.
  ASSERT_EQ(all.back(), 'E') << all;
  const std::string morse = all.substr(0, all.size() - 1);
  EXPECT_EQ(morse.substr(0, morse.find_last_not_of(' ') + 1), c.morse);
  if (c.reply.empty()) {
    EXPECT_TRUE(port.replies.empty());
  } else {
    ASSERT_EQ(port.replies.size(), 1u);
    EXPECT_EQ(port.replies[0].bytes, c.reply);
    // At the text's last key-up: the write before the "e".
    const auto& lastKeyUp = v.line.writes[v.line.writes.size() - 3];
    EXPECT_FALSE(lastKeyUp.value & cwsuite::kBreakBit);
    EXPECT_EQ(port.replies[0].at, lastKeyUp.at);
  }
}

INSTANTIATE_TEST_SUITE_P(Unattended, KeyerProtocolTest,
                         ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace linesend_test
