/*
 * Sorts decoded terminal input: contacts go to a queue, answers to queries set flags that stay
 * set, and other keys become plain terminal bytes again. KittyTerminalFilter::feed() returns those
 * bytes in input order, while the queue keeps its events until the caller takes them out through
 * contacts(). legacyBytesOf() does the translation and holds no state.
 */
#include "core/paddle/kitty_terminal_filter.h"

namespace cwsuite {
namespace {

// Encodes one code point in one to four bytes, for example 0xE9 as C3 A9. The range is the
// caller's duty: legacyBytesOf() refuses codes above 0x10FFFF first.
std::string utf8(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

constexpr int kShiftBit = 1;
// kitty's codes from here on are keys of its own (modifiers, locks, media):
// nothing for a terminal without the protocol.
constexpr std::uint32_t kFirstPrivateCode = 57344;

}  // namespace

std::string legacyBytesOf(const KittyKey& key) {
  if (key.kind != KittyKey::Kind::kKey || key.type == KittyKey::kRelease) return "";
  const bool ctrl = (key.modifiers & KittyKey::kCtrlBit) != 0;
  // Modifiers are not carried over here, so Shift+Up gives the same bytes as Up.
  if (key.final != 'u') {
    // Cursor, home, end and F1 to F4 by letter; the rest by number and '~'.
    switch (key.final) {
      case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
        return std::string("\x1b[") + key.final;
      case 'P': case 'Q': case 'R': case 'S':
        return std::string("\x1bO") + key.final;
      case '~':
        // Insert, Delete, Page Up and Down, F5 to F12 (kitty sends F3 so too).
        for (const std::uint32_t known : {2, 3, 5, 6, 13, 15, 17, 18, 19, 20, 21, 23, 24}) {
          if (key.code == known) return "\x1b[" + std::to_string(key.code) + "~";
        }
        return "";
      default:
        return "";
    }
  }
  // These come before the checks below because 9, 13 and 27 lie under 32 and would be dropped
  // there. They also come before the ctrl test, so Ctrl+Enter still gives a carriage return.
  switch (key.code) {
    case 13: return "\r";
    case 9: return "\t";
    case 27: return "\x1b";
    case 127: return "\x7f";
    default: break;
  }
  if (key.code >= kFirstPrivateCode && key.code < 0xF0000) return "";
  if (key.code > 0x10FFFF || key.code < 32) return "";
  if (ctrl) {
    // Keeping the low five bits makes the control byte: 'c' is 0x63 and becomes 0x03.
    if (key.code >= 'a' && key.code <= 'z') return std::string(1, static_cast<char>(key.code & 0x1F));
    return "";
  }
  std::uint32_t code = key.code;
  // The terminal's own shifted code wins, since only it knows the keyboard layout. Without one
  // only a to z can be raised, 97 to 65 for 'a', and other keys pass unshifted.
  if ((key.modifiers & kShiftBit) != 0) {
    if (key.shifted >= 32 && key.shifted <= 0x10FFFF) {
      code = key.shifted;
    } else if (code >= 'a' && code <= 'z') {
      code -= 'a' - 'A';
    }
  }
  return utf8(code);
}

std::string KittyTerminalFilter::feed(std::string_view bytes, TimePoint at) {
  std::string passed;
  for (const KittyKey& key : decoder_.feed(bytes)) {
    switch (key.kind) {
      case KittyKey::Kind::kFlags:
        flagsAnswered_ = true;
        break;
      case KittyKey::Kind::kAttributes:
        attributesAnswered_ = true;
        break;
      case KittyKey::Kind::kByte:
        passed += static_cast<char>(key.byte);
        break;
      case KittyKey::Kind::kKey:
        // contactOf() gives nothing for a repeat, so the second test is needed to hold back the
        // repeats of a contact key. With code 32 mapped to dit, holding the key would otherwise
        // type spaces.
        if (const auto contact = contactOf(key, map_, at)) {
          contacts_.push_back(*contact);
        } else if (!(key.final == 'u' && (key.code == map_.dit || key.code == map_.dah))) {
          passed += legacyBytesOf(key);
        }
        break;
    }
  }
  return passed;
}

}  // namespace cwsuite
