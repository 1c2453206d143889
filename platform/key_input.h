// Where key presses come from: the terminal (devices/terminal_key_input.h,
// decoded into PC keys) or, in tests, a script of keys at given times
// (tests/support/scripted_key_input.h).
//
// Promises: events come in the order they happened; next() returns by its
// deadline on the program's clock. The terminal session owns its key input
// and lends it to the keyboard (core/console/keyboard.h) or the keyer's
// console, which alone read it.
#pragma once

#include <string>

#include "platform/clock.h"

namespace cwsuite {

// A PC key as the key reader gives it: one character for an ordinary key
// (Enter 13, Backspace 8, Tab 9, Escape 27), or character 0 and the scan
// code for a cursor or function key.
using PcKey = std::string;

inline PcKey scanKey(unsigned char scanCode) { return PcKey{'\0', static_cast<char>(scanCode)}; }

namespace scan {
inline constexpr unsigned char kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D;
inline constexpr unsigned char kF1 = 0x3B, kF9 = 0x43, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
inline constexpr unsigned char kHome = 0x47, kEnd = 0x4F, kPageUp = 0x49, kPageDown = 0x51;
inline constexpr unsigned char kInsert = 0x52, kDelete = 0x53;
}  // namespace scan

struct InputEvent {
  enum class Kind {
    kTimeout,    // the deadline passed
    kKey,        // `key` holds the PC key
    kBreak,      // Ctrl-C typed, or SIGINT
    kEnd,        // the input has ended (redirected input at its end)
    kTerminate,  // SIGTERM or SIGHUP: end the run now
    kReady,      // a source watched beside the keys (the network keyer's
                 // port) has something to take
  };
  Kind kind = Kind::kTimeout;
  PcKey key;
};

// Called only from the program's thread.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Waits until something arrives or `deadline` passes. After kEnd, a call
  // without a deadline (TimePoint::max()) returns kEnd at once, while a call
  // with one still waits until it for Ctrl-Break and terminating signals, so
  // a run whose input has ended can still be stopped.
  virtual InputEvent next(TimePoint deadline) = 0;
};

}  // namespace cwsuite
