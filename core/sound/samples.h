// Where the sound path's times become samples: the one place that converts
// Ticks on a sound timeline, and spans of clock time, into samples at a
// rate. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/ticks.h"

namespace cwsuite {

// The exact (fractional) sample at a timeline position.
double samplePosition(Ticks position, int rate);
// The sample at (or nearest after) a timeline position: rounded from the
// exact position, so sample boundaries never drift over hours.
std::int64_t sampleAt(Ticks position, int rate);
// Whole samples in a span of clock time, rounded down (pacing a device).
std::int64_t samplesIn(Nanos span, int rate);
// The clock time `samples` samples take, rounded down to a nanosecond.
Nanos timeOfSamples(std::int64_t samples, int rate);

}  // namespace cwsuite
