// The keyer driven over the network as a logging program drives it: each
// row replays datagrams at given times and checks the key line, the PTT
// line, the side tone and the replies exactly, in 0.5 ms steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct Sent {
  int ms;
  std::string bytes;
};

struct ReplayCase {
  const char* name;
  std::vector<Sent> datagrams;
  std::string keyLine;        // "+down -up" in steps
  std::string replies = "";   // "bytes@step" each
  std::string tone = "";      // empty: not checked
  // PTT configured when lead or tail is given (ms).
  int pttLeadMs = -1;
  int pttTailMs = 0;
  std::string ptt = "";
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

// The PTT line's writes as "+0 -180" in steps.
std::string timeline(const VirtualKeyer& v, const RecordingLine& line) {
  std::string s;
  for (const auto& w : line.writes) {
    if (!s.empty()) s += ' ';
    s += (w.value & cwsuite::kBreakBit) ? '+' : '-';
    s += std::to_string(v.stepsAt(w.at));
  }
  return s;
}

// 20 wpm: a dot is 120 steps (60 ms), a dash 360, a character ends with a
// space of 120 and a gap of 240 more; a word gap adds 720.
const ReplayCase kCases[] = {
    {"TextAtTheSpeedSet", {{0, kEsc + "2 20"}, {0, "ee\r\n"}},
     "+0 -120 +480 -600"},
    {"LoggerOpening",
     {{0, kEsc + "0"}, {0, kEsc + "3 800"}, {0, kEsc + "g 70"},
      {0, kEsc + "2 30"}, {0, kEsc + "7 1"}, {0, kEsc + "d 2"}, {0, "TE"}},
     // 30 wpm: a dot of 80 steps; 1 % of it is less than a step.
     "+0 -240 +480 -560", "", "800/250@0 600/0@240 800/250@480 600/0@560"},
    {"PlusAndMinusChangeTheSpeedForTheRestOfTheText",
     {{0, kEsc + "2 20"}, {0, "E+E-E"}, {500, "E"}},
     // At 22 wpm a dot is 109 steps; the next text is at 20 again.
     "+0 -120 +480 -589 +916 -1036 +1396 -1516"},
    {"WeightingLengthensTheMarkAndShortensItsSpace",
     {{0, kEsc + "2 20"}, {0, kEsc + "7 50"}, {0, "EE"}},
     "+0 -180 +480 -660"},
    {"NegativeWeighting", {{0, kEsc + "2 20"}, {0, kEsc + "7 -50"}, {0, "EE"}},
     "+0 -60 +480 -540"},
    {"WeightingOutOfRangeIsIgnored",
     {{0, kEsc + "2 20"}, {0, kEsc + "7 51"}, {0, "EE"}}, "+0 -120 +480 -600"},
    {"SpeedOutOfRangeIsIgnored",
     {{0, kEsc + "2 20"}, {0, kEsc + "2 61"}, {0, kEsc + "2 x"}, {0, "E"}},
     "+0 -120"},
    {"NoSideToneAtPitchZero", {{0, kEsc + "2 20"}, {0, kEsc + "3 0"}, {0, "E"}},
     "+0 -120", "", "none"},
    {"ResetGoesBackToTheStartUpSpeed",
     {{0, kEsc + "2 40"}, {0, kEsc + "7 20"}, {0, kEsc + "0"}, {0, "E"}},
     // 25 wpm: a dot of 96 steps.
     "+0 -96"},
    {"AbortEndsAtTheEndOfTheMarkBeingKeyed",
     {{0, kEsc + "2 20"}, {0, "TTTT"}, {100, kEsc + "4"}, {1000, "E"}},
     "+0 -360 +2000 -2120"},
    {"AbortInASpaceStopsThere",
     {{0, kEsc + "2 20"}, {0, "TTTT"}, {200, kEsc + "4"}, {300, "E"}},
     // The abort is seen within a millisecond; the space after the T still
     // comes before the next text.
     "+0 -360 +600 -720"},
    {"AbortDropsTheQueue",
     {{0, kEsc + "2 20"}, {0, "T"}, {0, "T"}, {100, kEsc + "4"}}, "+0 -360"},
    {"AbortWithAReplyOwedSaysBreak",
     {{0, kEsc + "2 20"}, {0, "T"}, {0, kEsc + "h x"}, {0, "T"},
      {100, kEsc + "4"}},
     "+0 -360", "break\r\n@200"},
    {"AbortOfACaretTextSaysBreak",
     {{0, kEsc + "2 20"}, {0, "TT^"}, {100, kEsc + "4"}, {500, "E^"}},
     "+0 -360 +1000 -1120", "break\r\n@200 E\r\n@1120"},
    {"WordModeLetsTheWordEnd",
     {{0, kEsc + "2 20"}, {0, kEsc + "6"}, {0, "TT TT"}, {100, kEsc + "4"}},
     "+0 -360 +720 -1080"},
    {"ReplyAtTheNextTextsLastKeyUp",
     {{0, kEsc + "2 20"}, {0, kEsc + "hdone"}, {0, "EE"}},
     "+0 -120 +480 -600", "hdone\r\n@600"},
    {"ReplyAskedWhileKeyingWaitsForTheNextText",
     {{0, kEsc + "2 20"}, {0, "EE"}, {0, kEsc + "hdone"}, {500, "T"}},
     "+0 -120 +480 -600 +1000 -1360", "hdone\r\n@1360"},
    {"ReplyWaitsForTheNextText", {{20, kEsc + "h1"}, {1000, "E"}},
     "+2000 -2096", "h1\r\n@2096"},
    {"ReplyTextEndsAtItsNul",
     {{0, kEsc + bytes("hGREEN\0")}, {0, kEsc + "2 20"}, {0, "E"}},
     "+0 -120", "hGREEN\r\n@120"},
    {"TheLatestReplyRequestHolds",
     {{0, kEsc + "2 20"}, {0, kEsc + "ha"}, {0, kEsc + "hb"}, {0, "E"}},
     "+0 -120", "hb\r\n@120"},
    {"ReplyAfterATextWithNothingToKey",
     {{0, kEsc + "hz"}, {0, "#%"}}, "", "hz\r\n@0"},
    // cwdaemon's caret cases: the text before the first caret is keyed and
    // comes back verbatim after its last key-up.
    {"CaretKeysUpToTheFirstCaret",
     {{0, kEsc + "2 20"}, {0, "E^T^"}}, "+0 -120", "E\r\n@120"},
    {"CaretKeepsLeadingAndTrailingSpaces",
     {{0, kEsc + "2 20"}, {0, " E ^"}}, "+720 -840", " E \r\n@840"},
    {"CaretAloneIsNothing", {{0, "^"}, {0, bytes("^\0")}}, ""},
    {"CaretAndReplyRequestBothAnswer",
     {{0, kEsc + "2 20"}, {0, kEsc + "hX"}, {0, "E^"}},
     "+0 -120", "hX\r\n@120 E\r\n@120"},
    // xlog sends its whole buffer: the text, a NUL and what memory held.
    {"XlogBufferEndsAtItsNul",
     {{0, kEsc + bytes("2 20\0\x1b" "2 40\0")},
      {0, bytes("ee\0tt;v\x01\x7fqrz CQ 5nn")}},
     "+0 -120 +480 -600"},
    {"XlogSpeedWithGarbageAfterItsNul",
     {{0, kEsc + bytes("2 30\0junk")}, {0, "E"}}, "+0 -80"},
    // A datagram at a time that is no multiple of any slice is keyed at once.
    {"DatagramKeyedTheMomentItArrives", {{1234, "E"}}, "+2468 -2564"},
    {"TuneKeysDownForTheSecondsAsked",
     {{0, kEsc + "c 2"}, {0, kEsc + "c 11"}}, "+0 -4000"},
    {"AbortEndsTuning", {{0, kEsc + "c 10"}, {500, kEsc + "4"}}, "+0 -1000"},
    {"PttLeadAndTail", {{0, kEsc + "2 20"}, {0, "E"}}, "+20 -140", "", "",
     10, 20, "-0 +0 -180"},
    {"PttStaysUpBetweenTextsInsideTheTail",
     {{0, kEsc + "2 20"}, {0, "E"}, {0, "E"}}, "+20 -140 +500 -620", "", "",
     10, 20, "-0 +0 -660"},
    {"PttLeadFromTheNetwork",
     {{0, kEsc + "2 20"}, {0, kEsc + "d 30"}, {0, kEsc + "d 51"}, {0, "E"}},
     "+60 -180", "", "", 10, 0, "-0 +0 -180"},
    {"PttHeldOnAndOff",
     {{0, kEsc + "a 1"}, {0, kEsc + "2 20"}, {0, "E"}, {1000, kEsc + "a 0"}},
     // The "PTT off" at 1000 ms takes effect at once.
     "+20 -140", "", "", 10, 20, "-0 +0 -2000"},
    {"MalformedAndIgnoredDatagramsLeaveKeyingAlone",
     {{0, kEsc}, {0, kEsc + "e 3"}, {0, kEsc + "f x"}, {0, kEsc + "z"},
      {0, ""}, {0, "\r\n"}, {0, kEsc + "8 /nonexistent"}, {0, kEsc + "2 20"},
      {0, bytes("E\0E")}},
     "+0 -120"},
};

class KeyerNetworkTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(KeyerNetworkTest, KeyLineFollowsTheDatagrams) {
  const ReplayCase& c = GetParam();
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  RecordingLine ptt(v.clock, 0);
  for (const Sent& d : c.datagrams) {
    port.at(v.start_ + std::chrono::milliseconds(d.ms), d.bytes);
  }
  // The program ends at the exit command, well after everything.
  port.at(v.start_ + std::chrono::seconds(20), kEsc + "5");
  v.listen(port);
  if (c.pttLeadMs >= 0) {
    v.keyer.setPtt({&ptt, std::chrono::milliseconds(c.pttLeadMs),
                    std::chrono::milliseconds(c.pttTailMs)});
  }
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  // The exit is taken the moment it comes.
  EXPECT_EQ(v.stepsAt(v.clock.now()), 40000);

  EXPECT_EQ(v.lineTimeline(), c.keyLine);
  std::string replies;
  for (const auto& r : port.replies) {
    if (!replies.empty()) replies += ' ';
    replies += r.bytes + "@" + std::to_string(v.stepsAt(r.at));
    EXPECT_EQ(r.to, "logger");
  }
  EXPECT_EQ(replies, c.replies);
  if (c.tone == "none") {
    EXPECT_TRUE(v.tone.requests.empty()) << v.toneTimeline();
  } else if (!c.tone.empty()) {
    EXPECT_EQ(v.toneTimeline(), c.tone);
  }
  if (c.pttLeadMs >= 0) {
    EXPECT_EQ(timeline(v, ptt), c.ptt);
  }
  // The line is up at the end, and PTT down after it.
  ASSERT_FALSE(v.line.writes.empty() && !c.keyLine.empty());
  if (!v.line.writes.empty()) {
    EXPECT_FALSE(v.line.writes.back().value & cwsuite::kBreakBit);
  }
}

INSTANTIATE_TEST_SUITE_P(Replay, KeyerNetworkTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(KeyerNetworkTypingTest, TypedAndNetworkTextShareTheKeyingPath) {
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  port.at(v.start_, kEsc + "2 20");
  port.at(v.start_, "T");
  // Typed while the T is keyed: keyed after it, at the same speed.
  v.keys.textAt(v.start_ + std::chrono::milliseconds(50), "e");
  // The end of the typed input does not end a network keyer.
  v.keys.endAt(v.start_ + std::chrono::milliseconds(100));
  port.at(v.start_ + std::chrono::seconds(1), "E");
  port.at(v.start_ + std::chrono::seconds(2), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(v.lineTimeline(), "+0 -360 +720 -840 +2000 -2120");
}

// The key line's marks and spaces read back as codes at 20 wpm: "." for a
// mark of 120 steps, "-" for 360, a space between characters after a gap of
// more than a dot.
std::string codesKeyed(const VirtualKeyer& v) {
  std::string codes;
  long lastUp = -1;
  long down = 0;
  for (const auto& w : v.line.writes) {
    const long at = v.stepsAt(w.at);
    if (w.value & cwsuite::kBreakBit) {
      if (lastUp >= 0 && at - lastUp > 120) codes += ' ';
      down = at;
    } else {
      codes += at - down == 120 ? '.' : at - down == 360 ? '-' : '?';
      lastUp = at;
    }
  }
  return codes;
}

TEST(KeyerNetworkTypingTest, ProsignsAreKeyedAsLoggersMeanThem) {
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  port.at(v.start_, kEsc + "2 20");
  // tlf's "TU 73 <" and "QRL? *", and the rest of the protocol's prosigns.
  port.at(v.start_, "<*>!&=@");
  port.at(v.start_ + std::chrono::seconds(19), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(codesKeyed(v), "...-.- .-.-. -...-.- ...-. .-... -...- .--.-.");
}

TEST(KeyerNetworkTypingTest, ResetGoesBackToTheStartUpRate) {
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  v.keyer.setStartRate(30);
  port.at(v.start_, "E");
  port.at(v.start_ + std::chrono::seconds(1), kEsc + "2 20");
  port.at(v.start_ + std::chrono::seconds(1), kEsc + "3 0");
  port.at(v.start_ + std::chrono::seconds(1), kEsc + "0");
  port.at(v.start_ + std::chrono::seconds(1), "E");
  port.at(v.start_ + std::chrono::seconds(2), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  // 30 wpm at start-up and again after the reset: a dot of 80 steps, with
  // the side tone back at its start-up pitch.
  EXPECT_EQ(v.lineTimeline(), "+0 -80 +2000 -2080");
  EXPECT_EQ(v.toneTimeline(), "600/250@0 600/0@80 600/250@2000 600/0@2080");
}

TEST(KeyerNetworkTypingTest, AnIdleKeyerWaitsWithoutLooking) {
  VirtualKeyer v;
  test_support::ScriptedDatagramPort port(v.clock);
  port.at(v.start_ + std::chrono::seconds(10), "E");
  port.at(v.start_ + std::chrono::seconds(20), kEsc + "5");
  v.listen(port);
  EXPECT_EQ(v.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  EXPECT_EQ(v.lineTimeline(), "+20000 -20096");
  // Twenty idle seconds: a wait for each datagram and the element waits of
  // one E, not a look every few milliseconds.
  EXPECT_LE(v.keys.nextCalls(), 8u);
}

}  // namespace
}  // namespace linesend_test
