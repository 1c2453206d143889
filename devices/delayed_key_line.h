// A key line that follows a side tone heard later than it is asked for: each
// write is made by a KeyLineThread the shared HeldDelay after it is asked
// for (the sound output's latency, held through a mark and a PTT period), so
// line and heard tone change together while the writer keeps its own exact
// timing. Only bit 6 of a write counts (key down or up), as on the real
// lines. Program thread; the thread writes the line.
#pragma once

#include <memory>

#include "core/keyline/held_delay.h"
#include "devices/key_line_thread.h"
#include "platform/clock.h"
#include "platform/keying_line.h"

namespace cwsuite {

class DelayedKeyLine final : public KeyingLine {
 public:
  // line, clock and delay must outlive this object; nothing else writes the
  // line meanwhile. The line is left up when this object is destroyed.
  DelayedKeyLine(KeyingLine& line, const Clock& clock, HeldDelay& delay);
  ~DelayedKeyLine() override;
  DelayedKeyLine(const DelayedKeyLine&) = delete;
  DelayedKeyLine& operator=(const DelayedKeyLine&) = delete;

  std::uint16_t readLineControl() override { return found_; }
  void writeLineControl(std::uint16_t value) override;

 private:
  const Clock& clock_;
  HeldDelay& delay_;
  std::uint16_t found_;
  bool down_ = false;
  // Changes go in order even when the delay shrinks between two.
  TimePoint last_{};
  KeyLineThread thread_;
};

}  // namespace cwsuite
