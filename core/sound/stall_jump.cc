#include "core/sound/stall_jump.h"

#include <algorithm>
#include <chrono>

#include "core/sound/samples.h"

namespace cwsuite {

StallJump stallJump(Nanos off, std::int64_t queued, std::int64_t fill,
                    int rate) {
  StallJump jump;
  if (std::chrono::abs(off) <= kStallJump) return jump;
  const std::int64_t frames = samplesIn(std::chrono::abs(off), rate);
  if (off < Nanos(0)) {
    // Silence only for a shortfall the queue shows (or does not tell): a
    // device that holds its fill and more yet reports an early heard time
    // is not playing yet, and what it cannot take is lost.
    jump.add = queued < 0 ? frames
                          : std::clamp<std::int64_t>(fill - queued, 0, frames);
    return jump;
  }
  if (queued < 0) return jump;
  jump.skip = std::clamp<std::int64_t>(queued - fill, 0, frames);
  return jump;
}

}  // namespace cwsuite
