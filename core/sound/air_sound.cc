#include "core/sound/air_sound.h"

#include <random>

namespace cwsuite {
namespace {

// Fading and noise draw from different streams of the one seed.
constexpr std::uint64_t kFadingStream = 0x9e3779b97f4a7c15ULL;

float toneAmplitude(const SoundStyle& style, int rate) {
  if (!style.noiseDb) return kToneAmplitude;
  return AirNoise::toneAmplitudeFor(rate, *style.noiseDb, kToneAmplitude,
                                    kFirstNoiseCentreHertz);
}

}  // namespace

SoundStyle settleSeed(SoundStyle style) {
  if (!style.seed) {
    std::random_device device;
    style.seed = (static_cast<std::uint64_t>(device()) << 32) | device();
  }
  return style;
}

ToneRenderer makeToneRenderer(const SoundStyle& style, int rate) {
  ToneRenderer renderer(rate, style.riseSeconds, toneAmplitude(style, rate));
  if (style.fadeSeconds) {
    renderer.setFading(Fading(rate, *style.fadeSeconds,
                              style.seed.value_or(0) ^ kFadingStream));
  }
  return renderer;
}

std::optional<AirNoise> makeAirNoise(const SoundStyle& style, int rate) {
  if (!style.noiseDb) return std::nullopt;
  return AirNoise(rate, *style.noiseDb, toneAmplitude(style, rate),
                  style.seed.value_or(0), kFirstNoiseCentreHertz);
}

}  // namespace cwsuite
