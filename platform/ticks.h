// The one duration of the sound path, from the element timing through the
// tone requests and the sound timeline to the renderer: clock ticks of
// 1/18.2 s = 5/91 s (about 54.95 ms), as a double. Positions on a sound
// timeline are Ticks from its epoch; only the renderer's samplePosition()
// turns them into samples.
//
// The timing is computed in 32-bit reals, as the programs always computed
// it, and held here exactly (every float is a double): a dot at 20 words per
// minute is 1.092 ticks. The double keeps hours of abutting sounds from
// drifting.
#pragma once

#include <chrono>
#include <ratio>

namespace cwsuite {

using Ticks = std::chrono::duration<double, std::ratio<5, 91>>;

}  // namespace cwsuite
