/*
 * Feeds raw datagrams to parseDatagram and compares the whole NetworkCommand that comes back. A
 * datagram that starts with ESC is a command chosen by the next character; otherwise its bytes are
 * text to key. Input that is empty, unknown, malformed or out of range gives the default command,
 * not an error or a clamped value.
 */
#include "linesend/network_command.h"

#include <gtest/gtest.h>

#include <string>

namespace cwsuite::linesend {
namespace {

// A literal's bytes, NULs included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  // The explicit length keeps embedded NULs, where construction from a plain pointer would stop at
  // the first; N - 1 leaves out the literal's own terminator.
  return std::string(literal, N - 1);
}

using Kind = NetworkCommand::Kind;

// The space before a number is optional and a plus sign is accepted, but trailing characters
// reject the command. An empty argument is valid for h and not for 8. Keyed text loses its line
// end, while a caret's reply keeps the original bytes and adds a line end: "CQ\r\n^" keys "CQ" and
// replies "CQ\r\n\r\n".
TEST(NetworkCommandTest, DatagramsAndTheirMeaning) {
  // A string of its own, so the hex escape cannot absorb a command character that is also a hex
  // digit, such as 2 or a.
  const std::string esc = "\x1b";
  const struct {
    std::string datagram;
    NetworkCommand expected;
  } cases[] = {
      {"CQ DE W1AW\r\n", {Kind::kText, 0, "CQ DE W1AW"}},
      {"dl1abc ++5NN--14", {Kind::kText, 0, "dl1abc ++5NN--14"}},
      {"\r\n", {}},
      {"", {}},
      {esc, {}},
      {esc + "0", {Kind::kReset, 0, ""}},
      {esc + "2 30", {Kind::kSpeed, 30, ""}},
      {esc + "230\r\n", {Kind::kSpeed, 30, ""}},
      {esc + "2+30", {Kind::kSpeed, 30, ""}},
      {esc + "2 3", {}},
      {esc + "2 61", {}},
      {esc + "2 30x", {}},
      {esc + "2", {}},
      {esc + "2 99999999999999999999", {}},
      {esc + "3 800", {Kind::kTone, 800, ""}},
      {esc + "3 0", {Kind::kTone, 0, ""}},
      {esc + "3 -1", {}},
      {esc + "3 4001", {}},
      {esc + "4", {Kind::kAbort, 0, ""}},
      {esc + "5", {Kind::kExit, 0, ""}},
      {esc + "6", {Kind::kWordMode, 0, ""}},
      {esc + "7 -50", {Kind::kWeighting, -50, ""}},
      {esc + "7 50", {Kind::kWeighting, 50, ""}},
      {esc + "7 -51", {}},
      {esc + "8 /dev/ttyUSB0\n", {Kind::kDevice, 0, "/dev/ttyUSB0"}},
      {esc + "8", {}},
      {esc + "a1", {Kind::kPtt, 1, ""}},
      {esc + "a 0", {Kind::kPtt, 0, ""}},
      {esc + "a 2", {}},
      {esc + "c 10", {Kind::kTune, 10, ""}},
      {esc + "c 11", {}},
      {esc + "c 0", {}},
      {esc + "d 50", {Kind::kPttLead, 50, ""}},
      {esc + "d 51", {}},
      {esc + "habc 1", {Kind::kReply, 0, "abc 1"}},
      {esc + "h", {Kind::kReply, 0, ""}},
      {esc + "e 3", {}},
      {esc + "f a", {}},
      {esc + "g 70", {}},
      {esc + "Z", {}},
      // A datagram ends at its first NUL, whatever follows it.
      {bytes("ee\0tt;v"), {Kind::kText, 0, "ee"}},
      {esc + bytes("2 30\0junk"), {Kind::kSpeed, 30, ""}},
      {esc + bytes("hGREEN\0"), {Kind::kReply, 0, "GREEN"}},
      {bytes("\0CQ"), {}},
      {esc + bytes("\0" "2 30"), {}},
      // A caret: what is before it is keyed and comes back verbatim.
      {"Fun^Joy^", {Kind::kText, 0, "Fun", "Fun\r\n"}},
      {"Monday^^", {Kind::kText, 0, "Monday", "Monday\r\n"}},
      {" London^", {Kind::kText, 0, " London", " London\r\n"}},
      {"CQ\r\n^", {Kind::kText, 0, "CQ", "CQ\r\n\r\n"}},
      {bytes("Paris^\0"), {Kind::kText, 0, "Paris", "Paris\r\n"}},
      {bytes("pas\xff" "er^"),
       {Kind::kText, 0, "pas\xff" "er", "pas\xff" "er\r\n"}},
      {"^", {}},
      {bytes("^\0"), {}},
      {bytes("ab\0^"), {Kind::kText, 0, "ab"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.datagram));
    EXPECT_EQ(parseDatagram(c.datagram), c.expected);
  }
}

}  // namespace
}  // namespace cwsuite::linesend
