// A sound sink that lays nothing: the none output, and the fallback when no
// sound device opens. The timeline still runs, so the timing is the same.
// Holds nothing; any thread.
#pragma once

#include "platform/sound_sink.h"

namespace cwsuite {

class SilentSink final : public SoundSink {
 public:
  void lay(const LaidSound&) override {}
  void cut(Ticks) override {}
};

}  // namespace cwsuite
