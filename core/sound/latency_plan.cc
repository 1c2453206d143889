/*
 * Holds the latency an output aims at: underrun() raises it, pass() lowers it, and both restart
 * the one quiet-spell clock.
 */
#include "core/sound/latency_plan.h"

#include <algorithm>

namespace cwsuite {

LatencyPlan::LatencyPlan(Nanos fixed, Nanos shortest)
    : adaptive_(fixed == Nanos(0)),
      shortest_(std::clamp(shortest, kShortest, kAdaptiveLongest)),
      wanted_(adaptive_ ? shortest_ : std::clamp(fixed, kShortest, kLongest)) {}

// Taken from the shortest latency, so it holds while the wanted one moves: 20 ms leaves a 17 ms
// fill, whose half, 8.5 ms, is capped at 8.
Nanos LatencyPlan::period() const {
  const Nanos shortest = adaptive_ ? shortest_ : wanted_;
  return std::min(kLongestPeriod, fillOf(shortest) / 2);
}

void LatencyPlan::underrun(TimePoint now) {
  quietSince_ = now;
  started_ = true;
  if (adaptive_) wanted_ = std::min(kAdaptiveLongest, wanted_ + kGrowth);
}

void LatencyPlan::pass(TimePoint now) {
  if (!started_) {
    quietSince_ = now;
    started_ = true;
    return;
  }
  if (!adaptive_ || wanted_ <= shortest_) return;
  if (now - quietSince_ < kQuietSpell) return;
  wanted_ = std::max(shortest_, wanted_ - kShrink);
  quietSince_ = now;
}

}  // namespace cwsuite
