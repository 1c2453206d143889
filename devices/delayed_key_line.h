// A key line that follows a side tone heard later than it is asked for: each
// write is made by a KeyLineThread `delay()` after it is asked for (the sound
// output's latency), so line and heard tone change together while the
// writer keeps its own exact timing. Only bit 6 of a write counts (key down
// or up), as on the real lines. Program thread; the thread writes the line.
#pragma once

#include <functional>
#include <memory>

#include "devices/key_line_scheduler.h"
#include "platform/clock.h"
#include "platform/keying_line.h"

namespace core {

class DelayedKeyLine final : public KeyingLine {
 public:
  // line and clock must outlive this object; nothing else writes the line
  // meanwhile. The line is left up when this object is destroyed.
  DelayedKeyLine(KeyingLine& line, const Clock& clock,
                 std::function<Nanos()> delay);

  std::uint16_t readLineControl() override { return found_; }
  void writeLineControl(std::uint16_t value) override;

 private:
  const Clock& clock_;
  std::function<Nanos()> delay_;
  std::uint16_t found_;
  // Changes go in order even when the delay shrinks between two.
  TimePoint last_{};
  KeyLineThread thread_;
};

}  // namespace core
