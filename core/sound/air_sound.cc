/*
 * Builds from one SoundStyle the tone renderer, static crashes and noise that an output mixes.
 * Each factory takes its level from the same toneAmplitude(), so the noise ratio and the crash
 * peak fit the tones only when all are given the same style and rate. settleSeed() belongs before
 * them: they read an unset seed as 0, which would repeat the same noise on every run.
 */
#include "core/sound/air_sound.h"

#include <random>

namespace cwsuite {
namespace {

// Fading and noise draw from different streams of the one seed.
constexpr std::uint64_t kFadingStream = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kFaultStream = 0xc2b2ae3d27d4eb4fULL;
constexpr std::uint64_t kCrashStream = 0x165667b19e3779f9ULL;

// Noise lowers the tone only when both would not fit: a noise deviation of half the tone's peak
// gives 1 / (1 + 4 * 0.5), about 0.33, while up to a quarter the full 0.5 stands.
float toneAmplitude(const SoundStyle& style, int rate) {
  if (!style.noiseDb) return kToneAmplitude;
  return AirNoise::toneAmplitudeFor(rate, *style.noiseDb, kToneAmplitude,
                                    kFirstNoiseCentreHertz);
}

}  // namespace

float toneAmplitudeOf(const SoundStyle& style, int rate) {
  return toneAmplitude(style, rate);
}

SoundStyle settleSeed(SoundStyle style) {
  // A seed already given is kept, 0 included, so a run can be repeated.
  if (!style.seed) {
    std::random_device device;
    style.seed = (static_cast<std::uint64_t>(device()) << 32) | device();
  }
  return style;
}

ToneRenderer makeToneRenderer(const SoundStyle& style, int rate) {
  ToneRenderer renderer(rate, style.clicks ? 0.0 : style.riseSeconds,
                        toneAmplitude(style, rate));
  if (style.driftHertz != 0 || style.chirpHertz != 0) {
    renderer.setFaults(style.driftHertz, style.chirpHertz,
                       style.seed.value_or(0) ^ kFaultStream);
  }
  if (style.fadeSeconds) {
    renderer.setFading(Fading(rate, *style.fadeSeconds,
                              style.seed.value_or(0) ^ kFadingStream));
  }
  return renderer;
}

std::optional<StaticCrashes> makeStaticCrashes(const SoundStyle& style,
                                              int rate) {
  if (!style.crashesPerMinute || *style.crashesPerMinute <= 0) {
    return std::nullopt;
  }
  // The loudest a little above half the tone's peak, as a near storm.
  return StaticCrashes(rate, *style.crashesPerMinute,
                       0.6 * toneAmplitude(style, rate),
                       style.seed.value_or(0) ^ kCrashStream);
}

std::optional<AirNoise> makeAirNoise(const SoundStyle& style, int rate) {
  if (!style.noiseDb) return std::nullopt;
  return AirNoise(rate, *style.noiseDb, toneAmplitude(style, rate),
                  style.seed.value_or(0), kFirstNoiseCentreHertz);
}

}  // namespace cwsuite
