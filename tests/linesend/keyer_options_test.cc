/*
 * Checks how a command line becomes a KeyerOptions and which command lines are refused. The tests
 * hand argument lists to a local helper that builds argc and argv for parseKeyerOptions, then
 * compare fields of the result or expect a UsageError. One test passes the parsed options on to
 * keyLineFollowsTone, and the last reads the text of keyerUsage instead. Ranges are pinned from
 * both sides: the outermost value accepted in one place, the next one refused in another.
 */
#include "linesend/keyer_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/system/errors.h"

namespace cwsuite::linesend {
namespace {

// Takes the list by value because it is changed here and because argv needs writable characters,
// which the copy's strings provide. The argv pointers are good only until this returns.
KeyerOptions parse(std::vector<std::string> args) {
  args.insert(args.begin(), "linesend");
  std::vector<char*> argv;
  // Pointers are taken only after the program name is in: the insert can move the strings, and
  // with them their characters.
  for (auto& a : args) argv.push_back(a.data());
  // Like main's argv, the array ends in a null pointer that argc does not count.
  argv.push_back(nullptr);
  return parseKeyerOptions(static_cast<int>(args.size()), argv.data());
}

TEST(KeyerOptionsTest, DefaultsWithoutArguments) {
  const KeyerOptions o = parse({});
  EXPECT_EQ(o.keyLine, cwsuite::defaultKeyLineChoice());
  EXPECT_EQ(o.sound, cwsuite::SoundChoice{});
  EXPECT_FALSE(o.sound.named);
  EXPECT_EQ(o.step, std::chrono::microseconds(500));
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
}

TEST(KeyerOptionsTest, EachOptionIsTaken) {
  // Help and version come with other options here, so neither may cut the parse short: all five
  // must arrive in one result.
  const KeyerOptions o = parse({"--key-line=trace:/tmp/k.txt", "--sound=none",
                                "--step-us=480", "--help", "--version"});
  EXPECT_EQ(o.keyLine.kind, cwsuite::KeyLineChoice::Kind::kTrace);
  EXPECT_EQ(o.keyLine.path, "/tmp/k.txt");
  EXPECT_TRUE(o.keyLine.named);
  EXPECT_EQ(o.sound.kind, cwsuite::SoundChoice::Kind::kNone);
  EXPECT_TRUE(o.sound.named);
  EXPECT_EQ(o.step, std::chrono::microseconds(480));
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  // The value may also be the next argument.
  EXPECT_EQ(parse({"--step-us", "1000000"}).step, std::chrono::seconds(1));
  EXPECT_EQ(parse({"--key-line", "none"}).keyLine.kind,
            cwsuite::KeyLineChoice::Kind::kNone);
}

TEST(KeyerOptionsTest, TheLatencyGoesWithTheSoundWhicheverComesFirst) {
  EXPECT_EQ(parse({}).sound.latency, cwsuite::Nanos(0));
  // The same two options in both orders must give one result, so the latency cannot be lost when
  // --sound is read after it.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--latency=20", "--sound=alsa:hw:0"},
           {"--sound=alsa:hw:0", "--latency=20"}}) {
    SCOPED_TRACE(args.front());
    const KeyerOptions o = parse(args);
    EXPECT_EQ(o.sound.latency, std::chrono::milliseconds(20));
    // Only the first colon separates the kind from the name: "alsa:hw:0" gives "hw:0", with its
    // own colon kept.
    EXPECT_EQ(o.sound.name, "hw:0");
  }
  EXPECT_THROW(parse({"--latency=2"}), cwsuite::UsageError);
}

TEST(KeyerOptionsTest, BadCommandLinesAreUsageErrors) {
  // The step's range shows here: 0 and 1000001 are refused, while 1000000 is accepted in the test
  // above. The twenty-digit value does not fit in 64 bits, so it must be caught as overflow and
  // not wrap into range.
  const std::vector<std::vector<std::string>> cases = {
      {"--step-us=0"},
      {"--step-us=-5"},
      {"--step-us=1000001"},
      {"--step-us=5ms"},
      {"--step-us="},
      {"--step-us=99999999999999999999"},
      {"--step-us"},
      {"--key-line=ser"},
      {"--key-line=break:"},
      {"--sound="},
      {"--sound=beeper"},
      {"--speed=20"},
      {"-x"},
      {"extra"},
      {"--help", "x"},
      {"--help=yes"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    EXPECT_THROW(parse(args), cwsuite::UsageError);
  }
  // A failed parse leaves nothing behind for the next one.
  EXPECT_EQ(parse({"--step-us=250"}).step, std::chrono::microseconds(250));
}

TEST(KeyerOptionsTest, NetworkKeyerAndPtt) {
  const KeyerOptions none = parse({});
  EXPECT_FALSE(none.listen);
  EXPECT_FALSE(none.ptt);
  EXPECT_FALSE(none.invert);

  EXPECT_EQ(parse({"--listen"}).listen, (cwsuite::ListenAddress{"127.0.0.1", 6789}));
  EXPECT_EQ(parse({"--listen=7000"}).listen,
            (cwsuite::ListenAddress{"127.0.0.1", 7000}));
  EXPECT_EQ(parse({"--listen=0.0.0.0:6790"}).listen,
            (cwsuite::ListenAddress{"0.0.0.0", 6790}));
  const KeyerOptions o = parse({"--ptt=rts:/dev/ttyUSB1", "--ptt-lead=15",
                                "--ptt-tail=300", "--invert"});
  // An assertion that ends the test, since the lines below dereference ptt.
  ASSERT_TRUE(o.ptt);
  EXPECT_EQ(o.ptt->kind, cwsuite::KeyLineChoice::Kind::kRts);
  EXPECT_EQ(o.ptt->path, "/dev/ttyUSB1");
  EXPECT_EQ(o.pttLead, std::chrono::milliseconds(15));
  EXPECT_EQ(o.pttTail, std::chrono::milliseconds(300));
  EXPECT_TRUE(o.invert);
  EXPECT_EQ(parse({"--ptt=dtr:/dev/ttyS1"}).ptt->kind,
            cwsuite::KeyLineChoice::Kind::kDtr);
  const KeyerOptions traced = parse({"--ptt=trace:/tmp/ptt.log"});
  EXPECT_EQ(traced.ptt->kind, cwsuite::KeyLineChoice::Kind::kTrace);
  EXPECT_EQ(traced.ptt->path, "/tmp/ptt.log");
  // Key line and PTT share one choice type and its kinds, so the role is what tells them apart.
  EXPECT_EQ(traced.ptt->role, cwsuite::LineRole::kPtt);
  EXPECT_EQ(o.ptt->role, cwsuite::LineRole::kPtt);
  EXPECT_EQ(o.keyLine.role, cwsuite::LineRole::kKeyLine);

  // As --listen takes a value only after "=", the 7000 in {"--listen", "7000"} is a stray
  // argument. "none" is good for --key-line but not for --ptt.
  const std::vector<std::vector<std::string>> bad = {
      {"--listen=70000"},        {"--listen=:7000"},   {"--listen=x"},
      {"--listen=1.2.3.4:"},     {"--listen", "7000"}, {"--ptt=break:/dev/ttyS0"},
      {"--ptt=trace:"},          {"--ptt=none"},       {"--ptt=rts:"},
      {"--ptt=rts:/dev/x", "--ptt-lead=51"},
      {"--ptt=rts:/dev/x", "--ptt-tail=-1"},
      {"--ptt-lead=10"},         {"--invert=yes"},
      // Without --ptt even the default values are refused, not ignored.
      {"--ptt-tail=200"},        {"--ptt-lead=0"},
  };
  for (const auto& args : bad) {
    // The whole list is printed because two cases start with the same --ptt argument.
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_THROW(parse(args), cwsuite::UsageError);
  }
}

TEST(KeyerOptionsTest, TheNetworksPortsAndTheLongestKeyDown) {
  // The ports have three states: nothing given (empty, not off), a list, and off. The flag is
  // needed because the list is empty in both the first and the last.
  const KeyerOptions d = parse({});
  EXPECT_TRUE(d.networkPorts.empty());
  EXPECT_FALSE(d.networkPortsOff);
  EXPECT_EQ(d.longestKeyDown, std::chrono::seconds(15));
  const KeyerOptions listed =
      parse({"--network-ports=/dev/ttyUSB1,/dev/rig", "--longest-key-down=600"});
  EXPECT_EQ(listed.networkPorts,
            (std::vector<std::string>{"/dev/ttyUSB1", "/dev/rig"}));
  EXPECT_FALSE(listed.networkPortsOff);
  EXPECT_EQ(listed.longestKeyDown, std::chrono::seconds(600));
  const KeyerOptions off = parse({"--network-ports=off"});
  EXPECT_TRUE(off.networkPortsOff);
  EXPECT_TRUE(off.networkPorts.empty());
  EXPECT_EQ(parse({"--longest-key-down=1"}).longestKeyDown,
            std::chrono::seconds(1));
  // An empty piece between or after commas is refused, not skipped. 0 and 601 lie just outside the
  // accepted 1 to 600 seconds.
  for (const char* bad :
       {"--network-ports=", "--network-ports=/dev/a,,/dev/b",
        "--network-ports=/dev/a,", "--longest-key-down=0",
        "--longest-key-down=601", "--longest-key-down=1.5",
        "--longest-key-down=", "--longest-key-down=99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parse({bad}), cwsuite::UsageError);
  }
}

TEST(KeyerOptionsTest, TheStartRate) {
  EXPECT_FALSE(parse({}).wpm.has_value());
  // Comparing floats exactly is sound here, as 20, 12.5 and 99 have exact binary forms.
  EXPECT_EQ(parse({"--wpm=20"}).wpm, 20.0F);
  EXPECT_EQ(parse({"--wpm=12.5"}).wpm, 12.5F);
  EXPECT_EQ(parse({"--wpm", "99"}).wpm, 99.0F);
  // "nan" needs its own case: every ordered comparison with NaN is false, so a check for too low
  // or too high alone would let it through.
  for (const char* bad : {"--wpm=0", "--wpm=0.5", "--wpm=100", "--wpm=", "--wpm=fast", "--wpm=nan",
                          "--wpm=20x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parse({bad}), cwsuite::UsageError);
  }
}

TEST(KeyerOptionsTest, TheHandKey) {
  EXPECT_FALSE(parse({}).paddle.has_value());
  const cwsuite::linesend::KeyerOptions o =
      parse({"--paddle=evdev:/dev/input/event3", "--keyer=iambic-a", "--paddle-swap", "--debounce=8"});
  ASSERT_TRUE(o.paddle.has_value());
  EXPECT_EQ(o.paddle->source, cwsuite::PaddleChoice::Source::kEvdev);
  EXPECT_EQ(o.paddle->target, "/dev/input/event3");
  EXPECT_EQ(o.paddleChoice.mode, cwsuite::KeyerMode::kIambicA);
  EXPECT_TRUE(o.paddleChoice.swap);
  EXPECT_EQ(o.paddleChoice.debounce, std::chrono::milliseconds(8));
  // Without --keyer the mode is iambic B.
  EXPECT_EQ(parse({"--paddle=serial:/dev/ttyUSB0"}).paddleChoice.mode, cwsuite::KeyerMode::kIambicB);
  // The terminal's keys too.
  EXPECT_EQ(parse({"--paddle=terminal"}).paddle->source, cwsuite::PaddleChoice::Source::kTerminal);
  // The first three cases lack --paddle, which these options need; the others name one and fail on
  // a value.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--keyer=straight"},
           {"--paddle-swap"},
           {"--debounce=3"},
           {"--paddle=evdev:/dev/x", "--keyer=iambic"},
           {"--paddle=evdev:/dev/x", "--debounce=51"},
           {"--paddle=evdev:/dev/x", "--debounce="},
           {"--paddle=nowhere"}}) {
    // The last argument is traced because several cases share their first.
    SCOPED_TRACE(bad.back());
    EXPECT_THROW(parse(bad), cwsuite::UsageError);
  }
}

// The rule the table spells out: true when asked for, or when listening without a paddle. So
// --listen gives true, adding --paddle turns it false, and adding --line-follows-tone makes it
// true again.
TEST(KeyerOptionsTest, TheLineFollowsTheHeardToneOnlyForTheNetworkOrWhenAsked) {
  const struct {
    std::vector<std::string> args;
    bool follows;
  } cases[] = {
      {{}, false},
      {{"--listen"}, true},
      // A hand key keys the line at once, the network's text too then.
      {{"--listen", "--paddle=evdev:/dev/x"}, false},
      {{"--paddle=evdev:/dev/x"}, false},
      {{"--listen", "--paddle=evdev:/dev/x", "--line-follows-tone"}, true},
      {{"--paddle=evdev:/dev/x", "--line-follows-tone"}, true},
      {{"--line-follows-tone"}, true},
  };
  for (const auto& c : cases) {
    // The arguments are joined since the first case has none, and front() on an empty vector is
    // undefined.
    std::string all;
    for (const std::string& a : c.args) all += a + " ";
    SCOPED_TRACE(all);
    EXPECT_EQ(keyLineFollowsTone(parse(c.args)), c.follows);
  }
}

TEST(KeyerOptionsTest, HelpNamesTheStepAndItsStandardLength) {
  const std::string usage = keyerUsage();
  // Only these fragments are pinned, so the wording around them may change. "default 500" must
  // agree with the 500 microseconds expected in DefaultsWithoutArguments.
  EXPECT_NE(usage.find("--step-us=N"), std::string::npos);
  EXPECT_NE(usage.find("default 500"), std::string::npos);
  EXPECT_NE(usage.find("dot 1.2 s divided by the rate"), std::string::npos);
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace cwsuite::linesend
