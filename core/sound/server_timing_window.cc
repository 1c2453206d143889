#include "core/sound/server_timing_window.h"

#include <algorithm>

namespace cwsuite {

void ServerTimingWindow::add(const ServerTiming& timing) {
  if (!timing.playing || (!answers_.empty() && !answers_.back().playing)) {
    answers_.clear();
  }
  answers_.push_back(timing);
  if (answers_.size() > kAnswers) answers_.pop_front();
}

std::optional<ServerTiming> ServerTimingWindow::latest() const {
  if (answers_.empty()) return std::nullopt;
  // Playing answers move on at the same rate: the one that hears frame 0
  // latest hears every frame latest.
  const auto heard = [&](const ServerTiming& t) {
    return heardAt(t, 0, rate_, t.readAt);
  };
  return *std::max_element(
      answers_.begin(), answers_.end(),
      [&](const ServerTiming& a, const ServerTiming& b) {
        return heard(a) < heard(b);
      });
}

}  // namespace cwsuite
