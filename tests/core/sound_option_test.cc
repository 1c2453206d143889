// The --sound option: its forms and the values refused.
#include "core/sound/sound_option.h"

#include <gtest/gtest.h>

#include "core/system/errors.h"

namespace {

using Kind = cwsuite::SoundChoice::Kind;

TEST(SoundOptionTest, AcceptsEachFormAsNamedByTheUser) {
  struct Case {
    const char* value;
    Kind kind;
    const char* name;
  };
  // Only the first colon parts the kind from the name: "alsa:hw:0,0" gives "hw:0,0" and
  // "file:/tmp/a:b.flac" keeps its second colon. A form without a colon leaves the name empty.
  const Case cases[] = {
      {"default", Kind::kDefault, ""},
      {"none", Kind::kNone, ""},
      {"alsa:hw:0,0", Kind::kAlsa, "hw:0,0"},
      {"alsa:null", Kind::kAlsa, "null"},
      {"pulse", Kind::kPulse, ""},
      {"pulse:capture", Kind::kPulse, "capture"},
      {"pulse:alsa_output.pci-0000_00_1f.3.analog-stereo", Kind::kPulse,
       "alsa_output.pci-0000_00_1f.3.analog-stereo"},
      {"file:out.wav", Kind::kFile, "out.wav"},
      {"file:/tmp/a:b.flac", Kind::kFile, "/tmp/a:b.flac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const cwsuite::SoundChoice choice = cwsuite::parseSoundOption(c.value);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.name, c.name);
    // Expected for "default" and "none" as well: the flag tells that the user gave a value, not
    // that the value holds a device name.
    EXPECT_TRUE(choice.named);
  }
}

// Near misses of the accepted forms: another case, a trailing space, a longer word, or a colon
// with nothing after it. "pulse" alone is taken above, but "pulse:" is refused.
TEST(SoundOptionTest, RefusesUnknownValuesAndEmptyNames) {
  for (const char* value : {"", "alsa:", "file:", "ALSA:hw", "Default", "none ",
                            "pulse:", "Pulse", "pulse ", "pulseaudio", "file",
                            "alsa", "defaults"}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(cwsuite::parseSoundOption(value), cwsuite::UsageError);
  }
}

TEST(SoundOptionTest, TheMessageNamesTheRefusedValue) {
  try {
    cwsuite::parseSoundOption("speaker");
    FAIL() << "no error";
  } catch (const cwsuite::UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("'speaker'"), std::string::npos);
  }
}

// Both bounds are taken, and 4 and 501 just outside them are refused. So are a fraction, a unit
// and spaces on either side, which a lenient number parser would let through.
TEST(SoundOptionTest, LatencyTakesWholeMillisecondsFromFiveTo500) {
  struct Case {
    const char* value;
    long ms;
  };
  for (const Case& c : {Case{"5", 5}, Case{"15", 15}, Case{"500", 500}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(cwsuite::parseLatencyOption(c.value), std::chrono::milliseconds(c.ms));
  }
  for (const char* value :
       {"", "4", "0", "501", "-5", "1.5", "15ms", " 15", "15 ", "x"}) {
    SCOPED_TRACE(value);
    try {
      cwsuite::parseLatencyOption(value);
      // Does not leave the test as FAIL() would, so the values after this one are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const cwsuite::UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("--latency"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + value + "\""),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
