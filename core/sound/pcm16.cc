/*
 * Clips float samples and scales them by 32767, so full scale is symmetric: -1 gives -32767.
 */
#include "core/sound/pcm16.h"

#include <algorithm>
#include <cmath>

namespace core {

void toPcm16(std::span<const float> in, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    out[i] = static_cast<std::int16_t>(
        std::lrint(std::clamp(in[i], -1.0f, 1.0f) * 32767));
  }
}

}  // namespace core
