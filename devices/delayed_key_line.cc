#include "devices/delayed_key_line.h"

#include <algorithm>
#include <utility>

namespace core {
namespace {

KeyLineValues bit6Values(std::uint16_t found) {
  return {static_cast<std::uint16_t>(found & ~kBreakBit),
          static_cast<std::uint16_t>(found | kBreakBit)};
}

}  // namespace

DelayedKeyLine::DelayedKeyLine(KeyingLine& line, const Clock& clock,
                               std::function<Nanos()> delay)
    : clock_(clock),
      delay_(std::move(delay)),
      found_(line.readLineControl()),
      thread_(line, clock, bit6Values(found_)) {}

void DelayedKeyLine::writeLineControl(std::uint16_t value) {
  last_ = std::max(last_, clock_.now() + delay_());
  thread_.schedule(last_, (value & kBreakBit) != 0);
}

}  // namespace core
