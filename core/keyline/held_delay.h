// The delay that delayed lines (a key line and its PTT) follow behind a side
// tone: the sound's latency, read afresh only when a line goes down while
// every line sharing it is up. So a mark keeps the delay it began with, and
// so does a whole PTT period (the key can never go down ahead of PTT); only
// the silences between them take up a change of the latency. Program thread
// only.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace core {

class HeldDelay {
 public:
  explicit HeldDelay(std::function<Nanos()> source);

  // The delay for one line's change from `wasDown` to `down`.
  Nanos forChange(bool wasDown, bool down);

 private:
  std::function<Nanos()> source_;
  Nanos held_;
  int linesDown_ = 0;
};

}  // namespace core
