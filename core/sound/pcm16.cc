#include "core/sound/pcm16.h"

namespace cwsuite {
namespace {

// 1.5 x 2^23: adding it leaves no fraction bits in a float of magnitude
// below 2^22, so the sum is rounded to the nearest integer, ties to even,
// exactly as lrint() rounds in the default mode; subtracting it again is
// exact.
constexpr float kRound = 12582912.0f;

std::int16_t pcm16(float x) {
  // -1 for a NaN, never an undefined conversion.
  const float low = x > -1.0f ? x : -1.0f;
  const float clipped = low < 1.0f ? low : 1.0f;
  return static_cast<std::int16_t>((clipped * 32767 + kRound) - kRound);
}

}  // namespace

void toPcm16(std::span<const float> in, std::span<std::int16_t> out) {
  // Runs of a fixed length, which the compiler turns into vector
  // instructions; no call a sample.
  constexpr std::size_t kRun = 16;
  const float* from = in.data();
  std::int16_t* to = out.data();
  const std::size_t size = in.size();
  std::size_t i = 0;
  for (; i + kRun <= size; i += kRun) {
    for (std::size_t j = 0; j < kRun; ++j) to[i + j] = pcm16(from[i + j]);
  }
  for (; i < size; ++i) to[i] = pcm16(from[i]);
}

}  // namespace cwsuite
