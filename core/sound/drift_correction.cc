#include "core/sound/drift_correction.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace cwsuite {
namespace {

// The report jitters by a millisecond or two; an average over about eight
// passes is steady enough and still follows a stall within a few passes.
constexpr std::int64_t kSmoothing = 8;

}  // namespace

std::int64_t DriftCorrection::pass(Nanos heardLate, std::int64_t elapsedFrames,
                                   bool silent) {
  if (elapsedFrames < static_cast<std::int64_t>(kSettleSeconds * rate_)) {
    return 0;
  }
  drift_ += (heardLate - drift_) / kSmoothing;
  const Nanos size = std::chrono::abs(drift_);
  if (size > kStart) correcting_ = true;
  if (size < kStop) correcting_ = false;
  if (!correcting_ || !silent) return 0;
  // Larger steps while far off, single frames near the mark.
  const std::int64_t far = size.count() * rate_ / 1'000'000'000 / 16;
  const std::int64_t step = std::min(kMostStep, far + 1);
  // Heard late: drop frames so what follows comes sooner; early: add.
  const std::int64_t change = drift_ > Nanos(0) ? -step : step;
  const std::int64_t bound =
      kSlack + elapsedFrames * kMostPartsPerMillion / 1'000'000;
  if (std::abs(net_ + change) > bound) return 0;
  net_ += change;
  return change;
}

}  // namespace cwsuite
