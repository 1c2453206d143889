#include "devices/terminal_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

std::string caps(std::string_view s) {
  return testing::PrintToString(std::string(s));
}

// Every key string of the real terminfo entries decodes to its PC key, and
// the keys the practice programs need are there in each entry.
TEST(TerminalKeysTest, RealTerminfoEntriesDecodeToPcKeys) {
  const unsigned char needed[] = {scan::kUp,    scan::kDown, scan::kLeft,
                                  scan::kRight, scan::kF9,   scan::kF1,
                                  scan::kF10};
  for (const char* term :
       {"xterm", "xterm-256color", "linux", "screen", "tmux", "vt220"}) {
    SCOPED_TRACE(term);
    const std::vector<KeySequence> keys = terminfoKeysFor(term);
    std::map<unsigned char, int> found;
    for (const KeySequence& k : keys) {
      SCOPED_TRACE(caps(k.bytes));
      KeyDecoder decoder(keys);
      const std::vector<InputEvent> events = decoder.feed(k.bytes);
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].kind, InputEvent::Kind::kKey);
      EXPECT_EQ(events[0].key, scanKey(k.scanCode));
      ++found[k.scanCode];
    }
    for (unsigned char code : needed) {
      if (std::string(term) == "vt220" && code == scan::kF1)
        continue;  // vt220 has no F1..F5
      EXPECT_TRUE(found.count(code)) << "scan code " << int(code);
    }
  }
}

// xterm's entry gives the application-mode arrows; the normal-mode ones come
// from the fallback, so both decode whatever mode the terminal is in.
TEST(TerminalKeysTest, XtermArrowsDecodeInBothCursorModes) {
  const std::vector<KeySequence> keys = terminfoKeysFor("xterm");
  std::string up;
  for (const auto& k : keys) {
    if (k.scanCode == scan::kUp) up = k.bytes;
  }
  EXPECT_EQ(up, "\x1bOA");
  KeyDecoder decoder(keys);
  const auto events = decoder.feed("\x1bOA\x1b[A");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, scanKey(scan::kUp));
  EXPECT_EQ(events[1].key, scanKey(scan::kUp));
}

TEST(TerminalKeysTest, UnknownTerminalTypeIsADeviceError) {
  EXPECT_THROW(terminfoKeysFor("no-such-terminal-type"), DeviceError);
}

}  // namespace
}  // namespace cwsuite
