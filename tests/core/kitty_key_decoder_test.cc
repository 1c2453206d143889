/*
 * Checks the decoder that turns kitty keyboard protocol bytes into KittyKey records, and
 * contactOf(), which turns such a record into a dit or dah event. The decoder keeps an unfinished
 * sequence between calls of feed(), so input may be cut anywhere. contactOf() takes the key map
 * and the time as arguments, which lets the tests give both.
 */
#include "core/paddle/kitty_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cwsuite {
namespace {

using Kind = KittyKey::Kind;

// modifiers is the decoded value, one less than the number sent: 5 in a sequence is 4 here, and a
// sent 0 is malformed. type is 1 for a press, 2 for a repeat and 3 for a release.
KittyKey key(std::uint32_t code, int modifiers, int type, char final = 'u') {
  KittyKey k;
  k.code = code;
  k.modifiers = modifiers;
  k.type = type;
  k.final = final;
  return k;
}

KittyKey shiftedKey(std::uint32_t code, std::uint32_t shifted, int modifiers, int type) {
  KittyKey k = key(code, modifiers, type);
  k.shifted = shifted;
  return k;
}

TEST(KittyKeyDecoder, SequencesOfTheProtocol) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<KittyKey> want;
  };
  // Numbers left out have defaults: ESC [57442u is modifiers 0 and type 1. The malformed rows end
  // in a good sequence to show that decoding picks up again. The clamp value 0x110000 is one past
  // the last Unicode code point, so it cannot pass for a character.
  const Case cases[] = {
      {"left ctrl pressed, then released with ctrl in the modifiers",
       "\x1b[57442u\x1b[57442;5:3u",
       {key(57442, 0, 1), key(57442, 4, 3)}},
      {"a repeat, a letter with its text, a cursor key released",
       "\x1b[57448;5:2u\x1b[97;1:1;97u\x1b[1;1:3A",
       {key(57448, 4, 2), key(97, 0, 1), key(1, 0, 3, 'A')}},
      {"the shifted key of the alternates kept, the base key passed over",
       "\x1b[49:33:49;2u",
       {shiftedKey(49, 33, 1, 1)}},
      {"the answers to the two queries",
       "\x1b[?10u\x1b[?62;22c",
       {{.kind = Kind::kFlags, .flags = 10}, {.kind = Kind::kAttributes}}},
      {"bytes outside a sequence",
       "a\x1b[57442u",
       {{.kind = Kind::kByte, .byte = 'a'}, key(57442, 0, 1)}},
      {"malformed: letters in numbers, event type 4, modifiers 0",
       "\x1b[5<7u\x1b[97;1:4u\x1b[97;0u\x1b[97;1:1u",
       {key(97, 0, 1)}},
      {"a broken sequence starts over at the escape that breaks it",
       "\x1b[57442\x1b[57448u",
       {key(57448, 0, 1)}},
      {"an escape not followed by [ is dropped", "\x1bO\x1b[57442u", {key(57442, 0, 1)}},
      {"a sequence of more than 64 bytes is dropped whole",
       "\x1b[" + std::string(80, '1') + "u\x1b[57442u",
       {key(57442, 0, 1)}},
      {"huge numbers are clamped, not wrapped",
       "\x1b[99999999999999999999u",
       {key(0x110000, 0, 1)}},
  };
  for (const Case& c : cases) {
    KittyKeyDecoder decoder;
    EXPECT_EQ(decoder.feed(c.in), c.want) << c.name;
  }
}

TEST(KittyKeyDecoder, ASequenceCutAcrossReads) {
  const std::string in = "\x1b[57442;5:3u\x1b[?11u";
  // Both ends are included, so an empty first read and an empty second read are tried too.
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    KittyKeyDecoder decoder;
    std::vector<KittyKey> got = decoder.feed(in.substr(0, cut));
    for (const KittyKey& k : decoder.feed(in.substr(cut))) got.push_back(k);
    EXPECT_EQ(got, (std::vector<KittyKey>{key(57442, 4, 3), {.kind = Kind::kFlags, .flags = 11}}))
        << "cut at " << cut;
  }
}

TEST(KittyKeyDecoder, ContactsOfTheMappedKeys) {
  const TimePoint at(std::chrono::seconds(2));
  const KittyContactMap map;
  EXPECT_EQ(contactOf(key(57442, 4, 1), map, at), (ContactEvent{Contact::kDit, true, at}));
  EXPECT_EQ(contactOf(key(57448, 0, 3), map, at), (ContactEvent{Contact::kDah, false, at}));
  EXPECT_FALSE(contactOf(key(57442, 4, 2), map, at).has_value());  // repeat
  // The right code with another final byte is a different key.
  EXPECT_FALSE(contactOf(key(57442, 0, 1, '~'), map, at).has_value());
  EXPECT_FALSE(contactOf(key(97, 0, 1), map, at).has_value());
  // The same key as in the check before; only the map makes it a contact.
  EXPECT_EQ(contactOf(key(97, 0, 1), {.dit = 'z', .dah = 'a'}, at),
            (ContactEvent{Contact::kDah, true, at}));
}

}  // namespace
}  // namespace cwsuite
