// A terminal's input under the kitty keyboard protocol, split in two: the
// presses and releases of the keys that are the dit and dah contacts become
// contact events, and every other key press (and repeat) becomes the bytes
// a terminal without the protocol would have sent for it, for the program's
// usual key decoder (Enter "\r", Escape, Ctrl+letter its control byte, so
// Ctrl-C is still Ctrl-Break, cursor and function keys their escape
// sequences). Releases of other keys are dropped. The answers to the
// start-up queries are noted. Pure; one thread.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "core/paddle/kitty_key_decoder.h"

namespace cwsuite {

class KittyTerminalFilter {
 public:
  explicit KittyTerminalFilter(KittyContactMap map = {}) : map_(map) {}

  // The bytes to pass on; contact events stamped `at` are queued.
  std::string feed(std::string_view bytes, TimePoint at);

  std::deque<ContactEvent>& contacts() { return contacts_; }
  // The terminal answered the protocol's query (it speaks it).
  bool flagsAnswered() const { return flagsAnswered_; }
  // The terminal answered the device attributes query, which every terminal
  // answers after the protocol's: no protocol answer by then means none.
  bool attributesAnswered() const { return attributesAnswered_; }

 private:
  KittyContactMap map_;
  KittyKeyDecoder decoder_;
  std::deque<ContactEvent> contacts_;
  bool flagsAnswered_ = false;
  bool attributesAnswered_ = false;
};

// The bytes a terminal without the protocol sends for a key press; "" for a
// key it sends nothing for (a modifier alone, a release).
std::string legacyBytesOf(const KittyKey& key);

}  // namespace cwsuite
