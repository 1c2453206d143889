// Durations of the practice programs: clock ticks of 1/18.2 s, kept as reals.
#pragma once

#include <chrono>
#include <ratio>

namespace core {

// One clock tick is 1/18.2 s = 5/91 s (about 54.95 ms). Durations keep their
// fraction: a dot at 20 words per minute is 1.092 ticks.
using Ticks = std::chrono::duration<float, std::ratio<5, 91>>;
// Positions on a sound timeline, in ticks, with the precision of a double so
// that hours of abutting sounds do not drift.
using TimelineTicks = std::chrono::duration<double, std::ratio<5, 91>>;

}  // namespace core
