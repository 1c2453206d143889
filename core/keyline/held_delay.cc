/*
 * Counts the lines that are down and reads the source only as that count leaves 0, so an
 * overlapping second line reuses the first one's delay.
 */
#include "core/keyline/held_delay.h"

#include <utility>

namespace cwsuite {

HeldDelay::HeldDelay(std::function<Nanos()> source)
    : source_(std::move(source)) {}

Nanos HeldDelay::forChange(bool wasDown, bool down) {
  if (!wasDown && down) {
    if (linesDown_ == 0) held_ = source_();
    ++linesDown_;
  } else if (wasDown && !down && linesDown_ > 0) {
    --linesDown_;
  }
  return held_;
}

}  // namespace cwsuite
