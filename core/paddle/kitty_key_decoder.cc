/*
 * Turns terminal bytes into key events with a state machine that takes one byte at a time. feed()
 * gathers the parameters of a CSI sequence, and its final byte hands them to finish(), which
 * splits them into fields and appends one event or drops the sequence. State and parameters stay
 * in the decoder between calls, so they must go through the same decoder in the order read.
 * contactOf() is a separate step that maps a decoded event to a paddle contact.
 */
#include "core/paddle/kitty_key_decoder.h"

#include <algorithm>

#include "core/system/split_fields.h"

namespace cwsuite {
namespace {

constexpr std::size_t kLongestSequence = 64;
constexpr std::uint32_t kLargestNumber = 0x10FFFF;

// A decimal number, `fallback` when empty; nothing when not all digits.
std::optional<std::uint32_t> number(std::string_view text, std::uint32_t fallback) {
  if (text.empty()) return fallback;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The cap keeps the next step within 32 bits however many digits come: at most 0x110000 * 10 +
    // 9. A number too large is thus returned as 0x110000, not refused, and later range checks can
    // tell it.
    value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'),
                                    kLargestNumber + 1);
  }
  return value;
}

bool isKeyFinal(char final) {
  return final == 'u' || final == '~' || std::string_view("ABCDEFHPQRS").find(final) !=
                                              std::string_view::npos;
}

}  // namespace

std::vector<KittyKey> KittyKeyDecoder::feed(std::string_view bytes) {
  std::vector<KittyKey> keys;
  for (const char c : bytes) {
    switch (state_) {
      case State::kGround:
        if (c == '\x1b') {
          state_ = State::kEscape;
        } else {
          keys.push_back({.kind = KittyKey::Kind::kByte, .byte = static_cast<unsigned char>(c)});
        }
        break;
      // A second escape byte keeps this state, so ESC ESC [ still opens a sequence.
      case State::kEscape:
        if (c == '[') {
          parameters_.clear();
          state_ = State::kSequence;
        } else if (c != '\x1b') {
          state_ = State::kGround;  // no sequence this protocol sends: dropped
        }
        break;
      case State::kSequence:
      case State::kDropping:
        // The final byte is looked for before the length is checked, so it also ends an overlong
        // sequence, which then never reaches finish().
        if (c >= 0x40 && c <= 0x7E) {
          if (state_ == State::kSequence) finish(c, keys);
          state_ = State::kGround;
        } else if (c < 0x20 || c > 0x7E) {
          // Not a sequence byte: the sequence is broken; start over on it.
          state_ = c == '\x1b' ? State::kEscape : State::kGround;
        } else if (parameters_.size() >= kLongestSequence) {
          state_ = State::kDropping;
        } else {
          parameters_ += c;
        }
        break;
    }
  }
  return keys;
}

void KittyKeyDecoder::finish(char final, std::vector<KittyKey>& keys) {
  std::string_view p = parameters_;
  if (!p.empty() && p.front() == '?') {
    p.remove_prefix(1);
    if (final == 'c') {
      keys.push_back({.kind = KittyKey::Kind::kAttributes});
    } else if (final == 'u') {
      if (const auto flags = number(p, 0)) {
        keys.push_back({.kind = KittyKey::Kind::kFlags, .flags = static_cast<int>(*flags)});
      }
    }
    return;
  }
  if (!isKeyFinal(final)) return;
  // key[:alternates] ; modifiers[:type] ; text
  const std::vector<std::string_view> fields = splitFields(p, ';');
  // The [0] here and below needs splitFields to give at least one field even for an empty text.
  const std::vector<std::string_view> codes = splitFields(fields[0], ':');
  // Empty or absent fields take their defaults. For example 97:65;6:3u gives code 97, shifted 65,
  // modifiers 5 (shift 1 and ctrl 4) and type 3, a release.
  const auto code = number(codes[0], 1);
  const auto shifted = codes.size() > 1 ? number(codes[1], 0) : std::optional<std::uint32_t>(0);
  std::optional<std::uint32_t> modifiers = 1, type = 1;
  if (fields.size() > 1) {
    const std::vector<std::string_view> sub = splitFields(fields[1], ':');
    modifiers = number(sub[0], 1);
    if (sub.size() > 1) type = number(sub[1], 1);
  }
  if (!code || !shifted || !modifiers || !type || *modifiers < 1 || *type < 1 || *type > 3) {
    return;
  }
  KittyKey key;
  key.code = *code;
  key.shifted = *shifted;
  key.final = final;
  // The protocol sends the modifier bits plus one; the check for at least 1 above keeps this
  // subtraction from wrapping.
  key.modifiers = static_cast<int>(std::min<std::uint32_t>(*modifiers - 1, 255));
  key.type = static_cast<int>(*type);
  keys.push_back(key);
}

std::optional<ContactEvent> contactOf(const KittyKey& key, const KittyContactMap& map,
                                      TimePoint at) {
  if (key.kind != KittyKey::Kind::kKey || key.final != 'u' || key.type == KittyKey::kRepeat) {
    return std::nullopt;
  }
  Contact contact;
  if (key.code == map.dit) {
    contact = Contact::kDit;
  } else if (key.code == map.dah) {
    contact = Contact::kDah;
  } else {
    return std::nullopt;
  }
  return ContactEvent{contact, key.type == KittyKey::kPress, at};
}

std::string_view kittyEnableAndQuery() {
  // Push flags 2 (event types) | 4 (alternate keys) | 8 (all keys as
  // escape codes), ask the flags, then the primary device attributes.
  return "\x1b[>14u\x1b[?u\x1b[c";
}

// Pops the one entry that the enabling bytes pushed, so the terminal returns to the flags it had
// before.
std::string_view kittyDisable() { return "\x1b[<u"; }

}  // namespace cwsuite
