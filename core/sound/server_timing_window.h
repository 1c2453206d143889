// A sound server's last few timing answers, and the one to follow. A server
// that takes a stream's frames a period at a time (PipeWire's PulseAudio
// server reads a whole graph period when the period starts) answers with its
// position after the last read, however long ago that was: each answer puts
// the heard time early by up to a period, by as much as it came early in the
// period. Of answers that came at different moments of the period, the one
// that puts the heard time latest is the nearest to the truth. A server that
// answers with its position at the moment it answers (PulseAudio) gives
// answers that agree, and so any of them. Pure logic; the render thread owns
// it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "core/sound/server_stream_plan.h"

namespace cwsuite {

class ServerTimingWindow {
 public:
  // Answers held: at one every 200 ms, 1.6 s of them, so that a drift of
  // the server's clock against ours is followed within a millisecond.
  static constexpr std::size_t kAnswers = 8;

  explicit ServerTimingWindow(int rate) : rate_(rate) {}
  // An answer as read. One for a stream not playing replaces those held
  // (its position says nothing of when frames are heard), and the first one
  // playing replaces it.
  void add(const ServerTiming& timing);
  // Of those held, the answer by which a frame is heard latest; none before
  // the first.
  std::optional<ServerTiming> latest() const;

 private:
  int rate_;
  std::deque<ServerTiming> answers_;
};

}  // namespace cwsuite
