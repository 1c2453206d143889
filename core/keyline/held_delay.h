// The delay that delayed lines (a key line and its PTT) follow behind a side
// tone: the sound's latency, read afresh only when a line goes down while
// every line sharing it is up. So a mark keeps the delay it began with, and
// so does a whole PTT period (the key can never go down ahead of PTT); only
// the silences between them take up a change of the latency. Program thread
// only.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace cwsuite {

class HeldDelay {
 public:
  explicit HeldDelay(std::function<Nanos()> source);

  // The delay for one line's change from `wasDown` to `down`.
  Nanos forChange(bool wasDown, bool down);

 private:
  std::function<Nanos()> source_;
  // Read first at the first line going down: the source is asked nothing
  // before any keying (a sound output holds its latency once asked).
  Nanos held_{0};
  int linesDown_ = 0;
};

}  // namespace cwsuite
