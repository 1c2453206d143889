// The key line: bit 6 (break) of a serial port's line control value.
//
// Promises: a write takes effect on the line at once. Implementations: the
// serial port, a trace file and none (devices/key_line_device.h opens the
// one --key-line names; core/keyline/no_key_line.h is none); in tests a
// recorder. The program's entry owns its line and releases it last; only one
// thread at a time writes it (the key-line thread while it runs). A
// KeyEdgeScheduler (platform/key_edge_scheduler.h) switches it at given
// times for the sound.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace cwsuite {

inline constexpr std::uint16_t kBreakBit = 0x40;

// A device that holds the line control value. Real ones map bit 6 to a serial
// port's break state or to a modem line; writes take effect at once.
class KeyingLine {
 public:
  virtual ~KeyingLine() = default;
  // The line control value as found (8 bits).
  virtual std::uint16_t readLineControl() = 0;
  virtual void writeLineControl(std::uint16_t value) = 0;
};

// The two values the programs write: key up (as found) and key down.
struct KeyLineValues {
  std::uint16_t savedLineControl = 0;
  std::uint16_t lineOnValue = kBreakBit;
};

// Reads the line control value once; does not write it.
inline KeyLineValues initKeyingLine(KeyingLine& line) {
  KeyLineValues v;
  v.savedLineControl = line.readLineControl() & 0xFF;
  v.lineOnValue = v.savedLineControl | kBreakBit;
  return v;
}

}  // namespace cwsuite
