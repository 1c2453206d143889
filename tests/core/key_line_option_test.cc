/*
 * Checks how the text of a key line option becomes a KeyLineChoice: a kind, a path and whether the
 * user named it. parseKeyLineOption() splits a value at its first colon and throws UsageError for
 * one it cannot take, while defaultKeyLineChoice() gives the choice that stands without any value.
 */
#include "core/keyline/key_line_option.h"

#include <gtest/gtest.h>

#include <string>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

using Kind = KeyLineChoice::Kind;

TEST(KeyLineOptionTest, DefaultIsTheFirstSerialPortNotNamedByTheUser) {
  const KeyLineChoice choice = defaultKeyLineChoice();
  EXPECT_EQ(choice.kind, Kind::kBreak);
  EXPECT_EQ(choice.path, "/dev/ttyS0");
  EXPECT_FALSE(choice.named);
}

TEST(KeyLineOptionTest, ParsesEveryDevice) {
  struct Case {
    const char* value;
    KeyLineChoice expected;
  };
  const Case cases[] = {
      {"break:/dev/ttyS0", {Kind::kBreak, "/dev/ttyS0", true}},
      {"break:/dev/ttyUSB0", {Kind::kBreak, "/dev/ttyUSB0", true}},
      {"dtr:/dev/ttyUSB1", {Kind::kDtr, "/dev/ttyUSB1", true}},
      {"rts:/dev/ttyACM0", {Kind::kRts, "/dev/ttyACM0", true}},
      {"trace:key.log", {Kind::kTrace, "key.log", true}},
      // Only the first colon separates: the rest is the path.
      {"trace:/tmp/a:b", {Kind::kTrace, "/tmp/a:b", true}},
      {"none", {Kind::kNone, "", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parseKeyLineOption(c.value), c.expected);
  }
}

TEST(KeyLineOptionTest, RefusesWhatItDoesNotKnow) {
  // Kinds are matched with their case and without trimming. A device kind needs a path after its
  // colon, and none may not even have the colon.
  const char* values[] = {"",           "none:",
                          "None",       "BREAK:/dev/ttyS0",
                          "break:",     "dtr:",
                          "rts",        "trace:",
                          "/dev/ttyS0", "serial:/dev/ttyS0",
                          " none",      "cts:/dev/ttyS0"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    try {
      parseKeyLineOption(value);
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
      // remaining values are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // The message quotes what was given, so the user sees the mistake.
      EXPECT_NE(std::string(e.what()).find(std::string("--key-line=") + value),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(KeyLineOptionTest, MessagesQuoteTheOptionGiven) {
  for (const char* value : {"rts:", "dtr:", "trace:", "cts:/dev/ttyS0"}) {
    SCOPED_TRACE(value);
    try {
      parseKeyLineOption(value, "--ptt");
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      const std::string message = e.what();
      // Position 0 means the message opens with the option, as in "--ptt=rts:" for the first
      // value.
      EXPECT_EQ(message.find("--ptt=" + std::string(value)), 0u) << message;
      EXPECT_EQ(message.find("--key-line"), std::string::npos) << message;
      // "rts:" ends in a colon itself, so a message that puts another one after the value would
      // show two.
      EXPECT_EQ(message.find("::"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace cwsuite
