// A key line that is not there: reads a plain line control value and ignores
// writes, as a missing UART would. Any thread; holds nothing.
#pragma once

#include "platform/keying_line.h"

namespace cwsuite {

// 8 data bits, 1 stop bit, no parity, no break.
inline constexpr std::uint16_t kPlainLineControl = 0x03;

class NoKeyLine final : public KeyingLine {
 public:
  std::uint16_t readLineControl() override { return kPlainLineControl; }
  void writeLineControl(std::uint16_t) override {}
};

}  // namespace cwsuite
