// The keyer with a hand key: squeezes key the line at the keyer's element
// lengths, a press breaks into typed text, PTT's lead and tail hold around
// the key's keying, and a vanished input lets the line go with one notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "linesend/paddle_session.h"
#include "tests/linesend/keyer_fixture.h"
#include "tests/support/scripted_contact_input.h"

namespace linesend_test {
namespace {

using cwsuite::Contact;
using namespace std::string_view_literals;

// A keyer whose hand key is a script; its waits wake for the script's
// contacts as the program's do for the device's descriptor.
struct PaddleKeyer : VirtualKeyer {
  // The key line's changes "+1000 -1096 ..." in steps: a write that leaves
  // it as it was (the line made sure up) is no change.
  std::string edges() const {
    std::string s;
    bool down = false;
    for (const auto& w : line.writes) {
      const bool d = (w.value & cwsuite::kBreakBit) != 0;
      if (d == down) continue;
      down = d;
      if (!s.empty()) s += ' ';
      s += (d ? "+" : "-") + std::to_string(stepsAt(w.at));
    }
    return s;
  }
  explicit PaddleKeyer(cwsuite::KeyerMode mode = cwsuite::KeyerMode::kIambicB) {
    cwsuite::linesend::PaddleChoice choice;
    choice.mode = mode;
    keys.watch(contacts);
    keyer.usePaddle(contacts, choice, [this](int) { ++goneCalls; });
  }
  cwsuite::TimePoint step(long n) const { return atStep(n); }
  // Runs until the keyboard's input ends at `endStep`.
  void runUntil(long endStep) {
    keys.endAt(atStep(endStep));
    EXPECT_EQ(keyer.runKeyer(), cwsuite::linesend::Keyer::End::kInputEnded);
  }
  test_support::ScriptedContactInput contacts{clock};
  int goneCalls = 0;
};

struct SqueezeCase {
  const char* name;
  cwsuite::KeyerMode mode;
  const char* line;  // the key line in steps, 96 a dot at 25 wpm
  const char* shown;
};

class SqueezeTest : public ::testing::TestWithParam<SqueezeCase> {};

TEST_P(SqueezeTest, KeysTheElementsAtOnceAndShowsThemDecoded) {
  const SqueezeCase& c = GetParam();
  PaddleKeyer k(c.mode);
  // Dit pressed, dah squeezed in during the dit, both let go in the dah.
  k.contacts.pressAt(k.step(1000), Contact::kDit);
  k.contacts.pressAt(k.step(1040), Contact::kDah);
  k.contacts.releaseAt(k.step(1250), Contact::kDit);
  k.contacts.releaseAt(k.step(1260), Contact::kDah);
  k.runUntil(5000);
  EXPECT_EQ(k.edges(), c.line);
  EXPECT_EQ(k.afterBanner(), c.shown);
  // The side tone starts and stops with every element.
  EXPECT_EQ(k.tone.requests.size(), 2 * k.keyDowns());
  EXPECT_EQ(k.line.writes.back().value & cwsuite::kBreakBit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SqueezeTest,
    ::testing::Values(
        // Mode B adds the opposite element after a squeeze let go in a dah.
        SqueezeCase{"IambicB", cwsuite::KeyerMode::kIambicB, "+1000 -1096 +1192 -1480 +1576 -1672", "R \n"},
        SqueezeCase{"IambicA", cwsuite::KeyerMode::kIambicA, "+1000 -1096 +1192 -1480", "A \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyerPaddleTest, PressBreaksIntoTypedTextAndTheRestWaitsForIt) {
  PaddleKeyer k;
  k.keys.textAt(k.step(0), "EEE");
  // In the space after the first E, and a key typed while the dit keys.
  k.contacts.pressAt(k.step(150), Contact::kDit);
  k.contacts.releaseAt(k.step(200), Contact::kDit);
  k.keys.textAt(k.step(220), "T");
  k.runUntil(8000);
  // The first E whole, then the key's one dit, whole, from where the text
  // stopped; the other two Es and the T typed meanwhile once the key has
  // been quiet a word gap (seven dots after its key-up at 246: 918).
  EXPECT_EQ(k.edges(), "+0 -96 +150 -246 +918 -1014 +1302 -1398 +1686 -1974");
  // The typed text is not echoed; the key's dit is shown decoded.
  EXPECT_EQ(k.afterBanner(), "E \n");
}

// A stop while the key keys acts at once, whatever the key is doing: the
// line goes up then and the run ends as on that signal with typed text.
struct StopCase {
  const char* name;
  bool terminate;  // SIGTERM, else Ctrl-C
  bool held;       // a straight key held down, else a squeeze repeating
};

class PaddleStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(PaddleStopTest, EndsTheKeyingAtOnce) {
  const StopCase& c = GetParam();
  PaddleKeyer k(c.held ? cwsuite::KeyerMode::kStraight : cwsuite::KeyerMode::kIambicB);
  k.keys.endAt(k.step(100'000));
  if (c.held) {
    k.contacts.pressAt(k.step(1000), Contact::kStraight);
    k.contacts.releaseAt(k.step(15'000), Contact::kStraight);  // 7 s down
  } else {
    k.contacts.pressAt(k.step(1000), Contact::kDit);
    k.contacts.pressAt(k.step(1000), Contact::kDah);
    k.contacts.releaseAt(k.step(50'000), Contact::kDit);
    k.contacts.releaseAt(k.step(50'000), Contact::kDah);
  }
  // Within the third element's mark (a dah) when squeezing.
  const long stop = c.held ? 3000 : 1600;
  if (c.terminate) {
    k.keys.terminateAt(k.step(stop));
    EXPECT_THROW(k.keyer.runKeyer(), cwsuite::TerminateRequested);
  } else {
    k.keys.breakAt(k.step(stop));
    EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kBreak);
  }
  const std::string edges = k.edges();
  EXPECT_EQ(edges.substr(edges.rfind(' ') + 1), "-" + std::to_string(stop)) << edges;
  EXPECT_EQ(k.line.writes.back().value & cwsuite::kBreakBit, 0);
  EXPECT_EQ(k.stepsAt(k.clock.now()), stop);
  // The side tone stopped too.
  ASSERT_FALSE(k.tone.requests.empty());
  EXPECT_EQ(k.tone.requests.back().ticks, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PaddleStopTest,
    ::testing::Values(StopCase{"CtrlCWhileHeld", false, true}, StopCase{"CtrlCWhileSqueezed", false, false},
                      StopCase{"TerminateWhileHeld", true, true},
                      StopCase{"TerminateWhileSqueezed", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyerPaddleTest, PressBreaksIntoNetworkTextAndDropsItsQueue) {
  PaddleKeyer k;
  test_support::ScriptedDatagramPort port(k.clock);
  port.at(k.step(0), "EEEEE");
  port.at(k.step(2), "TTT");
  port.at(k.step(40'000), "\x1b" "5");  // the exit command
  k.listen(port);
  k.contacts.pressAt(k.step(150), Contact::kDit);
  k.contacts.releaseAt(k.step(200), Contact::kDit);
  EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  // Neither the rest of the first text nor the queued second is keyed.
  EXPECT_EQ(k.edges(), "+0 -96 +150 -246");
}

TEST(KeyerPaddleTest, PttLeadBeforeTheFirstElementAndTailAfterTheLast) {
  PaddleKeyer k;
  RecordingLine ptt(k.clock, 0);
  // Lead 20 ms (40 steps), tail 100 ms (200 steps).
  k.keyer.setPtt({&ptt, std::chrono::milliseconds(20), std::chrono::milliseconds(100)});
  k.contacts.pressAt(k.step(1000), Contact::kDit);
  k.contacts.releaseAt(k.step(1020), Contact::kDit);
  k.runUntil(5000);
  EXPECT_EQ(k.edges(), "+1040 -1136");
  std::string pttTimeline;
  for (const auto& write : ptt.writes) {
    if (write.value == 0) continue;  // PTT put down at start-up
    pttTimeline += "+" + std::to_string(k.stepsAt(write.at)) + " ";
  }
  ASSERT_GE(ptt.writes.size(), 3U);
  EXPECT_EQ(pttTimeline, "+1000 ");
  // Down once, the tail after the key-up.
  EXPECT_EQ(ptt.writes.back().value, 0);
  EXPECT_EQ(k.stepsAt(ptt.writes.back().at), 1136 + 200);
}

TEST(KeyerPaddleTest, VanishedInputLetsTheLineGoOnceAndTheKeyboardGoesOn) {
  PaddleKeyer k;
  k.contacts.pressAt(k.step(1000), Contact::kDah);
  k.contacts.goneAt(k.step(1100), "unplugged");
  k.keys.textAt(k.step(3000), "E");
  k.runUntil(6000);
  // The dah cut where the input went; the typed E keyed as ever.
  EXPECT_EQ(k.edges(), "+1000 -1100 +3000 -3096");
  const std::string notice = "The hand key has gone (unplugged); carrying on with the keyboard.";
  const std::string out = k.afterBanner();
  ASSERT_NE(out.find(notice), std::string::npos) << out;
  EXPECT_EQ(out.find(notice), out.rfind(notice)) << "said once";
  EXPECT_EQ(k.goneCalls, 1);
}

TEST(KeyerPaddleTest, ContactHeldTooLongReleasesTheLine) {
  PaddleKeyer k(cwsuite::KeyerMode::kStraight);
  k.contacts.pressAt(k.step(1000), Contact::kStraight);
  k.contacts.releaseAt(k.step(1000 + 2 * 15'000), Contact::kStraight);  // 15 s
  k.runUntil(80'000);
  // Up after 10 s, not at the release.
  EXPECT_EQ(k.edges(), "+1000 -" + std::to_string(1000 + 2 * 10'000));
  EXPECT_NE(k.afterBanner().find("held for more than 10 s: the line is released."), std::string::npos)
      << k.afterBanner();
}

// The hand key's elements are the typed text's, weighting and all: each case
// sets the keyer up (network commands, or the weighting dialog typed), then
// keys one dah, and a dit held into a second one.
struct WeightingCase {
  const char* name;
  std::string_view network;  // commands sent at step 0, NUL between two
  const char* typed;    // keys typed at step 0
  long dot, dash, space;  // in steps
};

class PaddleWeightingTest : public ::testing::TestWithParam<WeightingCase> {};

TEST_P(PaddleWeightingTest, ElementsTakeTheKeyersRateAndWeighting) {
  const WeightingCase& c = GetParam();
  PaddleKeyer k;
  test_support::ScriptedDatagramPort port(k.clock);
  for (std::string_view rest = c.network; !rest.empty();) {
    const std::size_t nul = std::min(rest.find('\0'), rest.size());
    port.at(k.step(0), std::string(rest.substr(0, nul)));
    rest.remove_prefix(std::min(nul + 1, rest.size()));
  }
  port.at(k.step(40'000), "\x1b" "5");
  k.listen(port);
  k.keys.textAt(k.step(0), c.typed);
  k.contacts.pressAt(k.step(10'000), Contact::kDah);
  k.contacts.releaseAt(k.step(10'001), Contact::kDah);
  const long second = 20'000 + c.dot + c.space;
  k.contacts.pressAt(k.step(20'000), Contact::kDit);
  k.contacts.releaseAt(k.step(second + 1), Contact::kDit);
  EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
  const std::string expected = "+10000 -" + std::to_string(10'000 + c.dash) + " +20000 -" +
                               std::to_string(20'000 + c.dot) + " +" + std::to_string(second) +
                               " -" + std::to_string(second + c.dot);
  EXPECT_EQ(k.edges(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Weightings, PaddleWeightingTest,
    ::testing::Values(
        WeightingCase{"None", "", "", 96, 288, 96},
        // A network weighting moves trunc(dot x percent / 100) steps from
        // each space to its mark.
        WeightingCase{"NetworkHeavy", "\x1b" "7 50", "", 144, 336, 48},
        WeightingCase{"NetworkLight", "\x1b" "7 -50", "", 48, 240, 144},
        // 30 wpm: a dot of 80, 26.4 steps of weighting cut to 26.
        WeightingCase{"NetworkFraction", "\x1b" "2 30\0\x1b" "7 33"sv, "",
                      106, 266, 54},
        // The weighting dialog: 25 % at a weighted speed of 20 gives rate
        // 25, a dot of 120.
        WeightingCase{"Dialog", "", "\x1b" "2\r20\r25\r", 120, 360, 120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyerPaddleTest, SideToneTakesTheKeyersPitch) {
  for (const auto& [command, hertz] : {std::pair{"\x1b" "3 800", 800}, std::pair{"\x1b" "3 0", 0}}) {
    SCOPED_TRACE(command);
    PaddleKeyer k;
    test_support::ScriptedDatagramPort port(k.clock);
    port.at(k.step(0), command);
    port.at(k.step(40'000), "\x1b" "5");
    k.listen(port);
    k.contacts.pressAt(k.step(10'000), Contact::kDit);
    k.contacts.releaseAt(k.step(10'001), Contact::kDit);
    EXPECT_EQ(k.keyer.runKeyer(), cwsuite::linesend::Keyer::End::kEndCommand);
    EXPECT_EQ(k.edges(), "+10000 -10096");
    // A tone at the pitch set and its stop, or none at all.
    EXPECT_EQ(k.toneTimeline(), hertz == 0 ? "" : "800/250@10000 800/0@10096");
  }
}

}  // namespace
}  // namespace linesend_test
