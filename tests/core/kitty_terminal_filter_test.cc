/*
 * Checks a filter between a terminal that speaks the kitty keyboard protocol and code that expects
 * ordinary terminal bytes. feed() returns the keys rewritten as those bytes, while presses and
 * releases of the two contact keys are left out of the text and gathered in contacts() with the
 * time given to feed().
 */
#include "core/paddle/kitty_terminal_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace cwsuite {
namespace {

const TimePoint kAt(std::chrono::seconds(9));

TEST(KittyTerminalFilter, ContactKeysBecomeEventsAndTheRestLegacyBytes) {
  KittyTerminalFilter filter;
  // Left Ctrl down (its repeat), the letter c with Ctrl, Left Ctrl up, then
  // Right Ctrl down and up.
  const std::string passed = filter.feed(
      "\x1b[57442u\x1b[57442;5:2u\x1b[99;5u\x1b[57442;5:3u\x1b[57448u\x1b[57448;5:3u", kAt);
  // Ctrl with a letter keeps the low five bits of its code: c is 99, and 99 & 0x1f is 3.
  EXPECT_EQ(passed, "\x03");
  // Six sequences give four events: the repeat and the letter c add none.
  ASSERT_EQ(filter.contacts().size(), 4U);
  EXPECT_EQ(filter.contacts()[0], (ContactEvent{Contact::kDit, true, kAt}));
  EXPECT_EQ(filter.contacts()[1], (ContactEvent{Contact::kDit, false, kAt}));
  EXPECT_EQ(filter.contacts()[2], (ContactEvent{Contact::kDah, true, kAt}));
  EXPECT_EQ(filter.contacts()[3], (ContactEvent{Contact::kDah, false, kAt}));
  EXPECT_FALSE(filter.flagsAnswered());
  filter.feed("\x1b[?10u\x1b[?62;22c", kAt);
  EXPECT_TRUE(filter.flagsAnswered());
  EXPECT_TRUE(filter.attributesAnswered());
}

TEST(KittyTerminalFilter, KeysAsATerminalWithoutTheProtocolSendsThem) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Where a shifted code is sent it is used, as 33 for "!". Cursor keys lose their modifiers: ESC
  // [1;5D comes out as plain ESC [D.
  const Case cases[] = {
      {"\x1b[97u", "a"},
      {"\x1b[97;2u", "A"},
      {"\x1b[49:33;2u", "!"},
      {"\x1b[97;1:2u", "a"},      // a repeat types again
      {"\x1b[97;1:3u", ""},       // a release types nothing
      {"\x1b[13u", "\r"},
      {"\x1b[27u", "\x1b"},
      {"\x1b[127u", "\x7f"},
      {"\x1b[9u", "\t"},
      {"\x1b[1;1:1A", "\x1b[A"},
      {"\x1b[1;5D", "\x1b[D"},
      {"\x1b[1P", "\x1bOP"},
      {"\x1b[20~", "\x1b[20~"},
      {"\x1b[992970~", ""},      // no key
      {"\x1b[57441u", ""},        // Left Shift alone
      {"\x1b[233u", "\xc3\xa9"},  // e acute, in UTF-8
      {"\x1b[49;5u", ""},         // Ctrl+1: nothing
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    KittyTerminalFilter filter;
    EXPECT_EQ(filter.feed(c.in, kAt), c.out) << c.in;
    EXPECT_TRUE(filter.contacts().empty()) << c.in;
  }
}

TEST(KittyTerminalFilter, OtherContactKeysMayBeChosen) {
  KittyTerminalFilter filter({.dit = 'z', .dah = 'x'});
  // 122 is z and 120 is x. 57442, the dit key of the default map, is now neither a contact nor
  // text.
  EXPECT_EQ(filter.feed("\x1b[122u\x1b[120;1:3u\x1b[57442u", kAt), "");
  ASSERT_EQ(filter.contacts().size(), 2U);
  EXPECT_EQ(filter.contacts()[0].contact, Contact::kDit);
  EXPECT_EQ(filter.contacts()[1].contact, Contact::kDah);
  // x was never pressed here, yet its release is still reported.
  EXPECT_FALSE(filter.contacts()[1].pressed);
}

}  // namespace
}  // namespace cwsuite
