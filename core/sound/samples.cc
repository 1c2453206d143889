/*
 * Converts between times and sample counts at a given rate; the integer pair multiplies before
 * dividing, so 15 ms at 48000 Hz is exactly 720 samples.
 */
#include "core/sound/samples.h"

#include <chrono>
#include <cmath>

namespace cwsuite {

double samplePosition(Ticks position, int rate) {
  return std::chrono::duration<double>(position).count() * rate;
}

std::int64_t sampleAt(Ticks position, int rate) {
  return static_cast<std::int64_t>(std::llround(samplePosition(position, rate)));
}

std::int64_t samplesIn(Nanos span, int rate) {
  return span.count() * rate / 1'000'000'000;
}

Nanos timeOfSamples(std::int64_t samples, int rate) {
  return Nanos(samples * 1'000'000'000 / rate);
}

}  // namespace cwsuite
