/*
 * Feeds raw MIDI bytes to a MidiNoteDecoder and compares the contact events that come out, each
 * stamped with the time given for the read. The table uses a new decoder for every row, while the
 * second test keeps one over several reads.
 */
#include "core/paddle/midi_note_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwsuite {
namespace {

const TimePoint kAt(std::chrono::seconds(3));

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  // Appending byte by byte keeps zero bytes, which a string built from a C literal would stop at.
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

ContactEvent ev(Contact c, bool pressed) { return {c, pressed, kAt}; }

TEST(MidiNoteDecoder, NotesOfTheMapAreContacts) {
  constexpr Contact kDit = Contact::kDit, kDah = Contact::kDah;
  struct Case {
    const char* name;
    std::string in;
    std::vector<ContactEvent> want;
  };
  // By default note 60 is the dit and 62 the dah. In the running status row 0x91 is sent once and
  // serves three pairs: 62 100 presses, 62 0 releases, and 60 1 presses, as a velocity of 1 is
  // enough.
  const Case cases[] = {
      {"note on and note off", bytes({0x90, 60, 100, 0x80, 60, 64}), {ev(kDit, true), ev(kDit, false)}},
      {"running status, velocity 0 as note off",
       bytes({0x91, 62, 100, 62, 0, 60, 1}),
       {ev(kDah, true), ev(kDah, false), ev(kDit, true)}},
      {"real-time bytes inside a message change nothing",
       bytes({0x90, 0xF8, 60, 0xFE, 100, 0xFA, 60, 0}),
       {ev(kDit, true), ev(kDit, false)}},
      {"system exclusive is skipped, and ends the running status",
       bytes({0x90, 60, 100, 0xF0, 60, 100, 62, 0xF7, 60, 0}),
       {ev(kDit, true)}},
      {"a system common message ends the running status",
       bytes({0x90, 62, 100, 0xF2, 1, 2, 62, 0}),
       {ev(kDah, true)}},
      {"other notes and messages: nothing",
       bytes({0x90, 61, 100, 0xB0, 60, 127, 0xC0, 60, 60, 0xE0, 60, 60}),
       {}},
      {"data bytes before any status: strays", bytes({60, 100, 62, 0}), {}},
      {"a status in the middle of a message starts afresh",
       bytes({0x90, 60, 0x80, 62, 0}),
       {ev(kDah, false)}},
  };
  for (const Case& c : cases) {
    MidiNoteDecoder decoder;
    EXPECT_EQ(decoder.feed(c.in, kAt), c.want) << c.name;
  }
}

TEST(MidiNoteDecoder, AMessageCutAcrossReadsAndTheChannel) {
  MidiNoteDecoder decoder({.dit = 1, .dah = 2, .straight = 3, .channel = 2});
  // Channel 2 is written as 1 in the low half of the status byte, hence 0x91. Nothing is reported
  // until the velocity arrives, and the event then bears the time of that later read.
  EXPECT_TRUE(decoder.feed(bytes({0x91, 3}), kAt).empty());
  const TimePoint later = kAt + std::chrono::milliseconds(5);
  EXPECT_EQ(decoder.feed(bytes({90}), later),
            (std::vector<ContactEvent>{{Contact::kStraight, true, later}}));
  // Channel 1 (status 0x90) is not listened to.
  EXPECT_TRUE(decoder.feed(bytes({0x90, 1, 90}), kAt).empty());
}

}  // namespace
}  // namespace cwsuite
