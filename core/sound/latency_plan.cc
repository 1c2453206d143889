#include "core/sound/latency_plan.h"

#include <algorithm>

namespace core {

LatencyPlan::LatencyPlan(Nanos fixed)
    : adaptive_(fixed == Nanos(0)),
      wanted_(adaptive_ ? kAdaptiveShortest
                        : std::clamp(fixed, kShortest, kLongest)) {}

Nanos LatencyPlan::period() const {
  const Nanos shortest = adaptive_ ? kAdaptiveShortest : wanted_;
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
  if (!adaptive_ || wanted_ <= kAdaptiveShortest) return;
  if (now - quietSince_ < kQuietSpell) return;
  wanted_ = std::max(kAdaptiveShortest, wanted_ - kShrink);
  quietSince_ = now;
}

}  // namespace core
