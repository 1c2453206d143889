// Turns the bytes a terminal sends into PC keys: ordinary characters, and
// character 0 plus a scan code for cursor and function keys. Pure: bytes and
// elapsed time go in, events come out; no I/O, no clock. One owner, one thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/key_input.h"

namespace cwsuite {

// A terminfo key capability and the PC scan code it stands for.
struct KeyCapability {
  const char* name;  // "kcuu1", "kf1", ...
  unsigned char scanCode;
};
// The capabilities the decoder knows: arrows, F1..F12, Home, End, PgUp, PgDn,
// Ins, Del.
std::span<const KeyCapability> keyCapabilities();

// One escape sequence the terminal sends for a key.
struct KeySequence {
  std::string bytes;
  unsigned char scanCode;
};
// The common xterm / VT / linux-console sequences, normal and application
// cursor mode, used as a fallback behind the terminal's own strings.
std::vector<KeySequence> fallbackKeySequences();

class KeyDecoder {
 public:
  // How long a lone Escape waits for the rest of a sequence.
  static constexpr Nanos kEscapeTimeout = std::chrono::milliseconds(25);

  // `sequences` come first (the terminal's own, from terminfo); the fallback
  // sequences are added behind them. Sequences that do not start with Escape
  // are ignored (Backspace, Enter and Tab are decoded as bytes).
  explicit KeyDecoder(std::vector<KeySequence> sequences = {});

  // Bytes as they were read. Returns the events that are complete.
  std::vector<InputEvent> feed(std::string_view bytes);
  // Nothing has arrived for `quiet` since the last byte: an Escape still
  // waiting for more is a lone Escape once kEscapeTimeout has passed.
  std::vector<InputEvent> elapse(Nanos quiet);
  // True while bytes of an unfinished sequence are held back; the caller
  // should then call elapse() about kEscapeTimeout after the last byte.
  bool waiting() const { return !pending_.empty(); }

 private:
  enum class Match { kNone, kPrefix, kFull };
  // Decodes what it can from pending_, leaving an unfinished sequence there.
  void decode(std::vector<InputEvent>& out);
  // Length of a complete CSI or SS3 sequence at the front of pending_, 0 when
  // it is still unfinished, -1 when the front is no such sequence.
  int escapeLength() const;
  Match matchKnown(unsigned char& scanCode, std::size_t& length) const;
  static void ordinary(unsigned char byte, std::vector<InputEvent>& out);

  std::vector<KeySequence> sequences_;
  std::string pending_;
};

}  // namespace cwsuite
