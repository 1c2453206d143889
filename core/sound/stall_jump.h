// How a paced sound output makes good at once a heard time far off the mark
// (a stall of the device or of the sound server), rather than a few frames
// per silence. Pure logic; the render thread owns its use.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace cwsuite {

// A heard time this far off the mark may be a stall.
inline constexpr Nanos kStallJump{10'000'000};

struct StallJump {
  std::int64_t skip = 0;  // timeline frames not written (heard late)
  std::int64_t add = 0;   // silence written first (heard early)
};

// off: when the next frame written will be heard, against when it should
// be, from the device's report. queued: the frames the device holds
// now (its buffer less its room, -1 unknown). fill: what it holds steadily.
//
// Frames are skipped only for a stall the queue shows: a device or server
// that stopped taking frames while they were written holds them beyond its
// fill, and that excess is what the stall left to be made good. A late heard
// time the queue does not show (a report that moved, or a server that ran
// dry and waits to start again) is not made good by skipping: that would
// drain the queue below its fill, the server would run dry again, and the
// next pass would skip again. In the same way silence is added for an early
// heard time only as far as the queue is short of its fill: a sound server
// that has not started playing reports nothing queued ahead while its
// stream is full.
StallJump stallJump(Nanos off, std::int64_t queued, std::int64_t fill,
                    int rate);

}  // namespace cwsuite
