// Terminal input under the kitty keyboard protocol (with the flags "report
// event types", "report alternate keys" and "report all keys as escape
// codes") into key events with
// press, repeat and release, and the terminal's answers to the two queries a
// program asks at start: the protocol's flags (CSI ? flags u) and the
// primary device attributes (CSI ? ... c), which every terminal answers, so
// that an answer to the second alone says the protocol is not spoken.
// Pure; one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/contact_input.h"

namespace cwsuite {

struct KittyKey {
  enum class Kind {
    kKey,         // a key event
    kFlags,       // the answer to the protocol query: `flags`
    kAttributes,  // the answer to the device attributes query
    kByte,        // a byte outside any sequence: `byte`
  };
  // kitty's codes of the modifier keys themselves.
  static constexpr std::uint32_t kLeftControl = 57442, kRightControl = 57448;
  static constexpr int kPress = 1, kRepeat = 2, kRelease = 3;
  static constexpr int kCtrlBit = 4;

  Kind kind = Kind::kKey;
  // kKey: the key's Unicode code point or kitty's functional key code, and
  // the sequence's final byte ('u', '~', or a letter for the cursor and
  // function keys, whose code is then 1).
  std::uint32_t code = 0;
  // The key's code with shift (the protocol's "alternate keys"); 0 when the
  // terminal gave none.
  std::uint32_t shifted = 0;
  char final = 'u';
  int modifiers = 0;  // bits: shift 1, alt 2, ctrl 4, super 8, ...
  int type = kPress;
  int flags = 0;
  unsigned char byte = 0;
  bool operator==(const KittyKey&) const = default;
};

class KittyKeyDecoder {
 public:
  // The keys seen so far in these bytes; a sequence cut across calls is
  // completed by the next. A sequence of more than 64 bytes is dropped whole.
  std::vector<KittyKey> feed(std::string_view bytes);

 private:
  enum class State { kGround, kEscape, kSequence, kDropping };
  void finish(char final, std::vector<KittyKey>& keys);

  State state_ = State::kGround;
  std::string parameters_;
};

// Which key codes are the dit and dah contacts (default the two Ctrl keys).
struct KittyContactMap {
  std::uint32_t dit = KittyKey::kLeftControl;
  std::uint32_t dah = KittyKey::kRightControl;
};

// The contact event of a key event of a mapped key (repeats are none).
std::optional<ContactEvent> contactOf(const KittyKey& key, const KittyContactMap& map,
                                      TimePoint at);

// The bytes that push the protocol's flags (event types, alternate keys,
// all keys as escape codes) on its stack and ask for them and the device
// attributes;
// and the bytes that take the flags off again.
std::string_view kittyEnableAndQuery();
std::string_view kittyDisable();

}  // namespace cwsuite
