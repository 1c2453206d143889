// Rendered samples as the signed 16-bit PCM the sound devices take: clipped
// to [-1, 1] and rounded to the nearest step. Pure; any thread.
#pragma once

#include <cstdint>
#include <span>

namespace cwsuite {

// out must be at least as long as in.
void toPcm16(std::span<const float> in, std::span<std::int16_t> out);

}  // namespace cwsuite
