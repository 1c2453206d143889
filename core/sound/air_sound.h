// The renderer, the noise and the crashes a SoundStyle asks for, for any output. Pure
// construction; the caller owns what it gets. Any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "core/sound/air_noise.h"
#include "core/sound/sound_style.h"
#include "core/sound/static_crashes.h"
#include "core/sound/tone_renderer.h"

namespace cwsuite {

// Peak amplitude of a clean tone (full scale is 1).
inline constexpr float kToneAmplitude = 0.5f;
// Where the noise's band sits until the first keyed tone: the start pitch.
inline constexpr int kFirstNoiseCentreHertz = 600;

// The style with its seed settled: a new one from the system when none was
// given, so that noise and fading of one run draw from one seed.
SoundStyle settleSeed(SoundStyle style);

// The tones at `rate` with the style's edges and fading, quieter when noise
// needs the headroom. The style's seed must be settled.
ToneRenderer makeToneRenderer(const SoundStyle& style, int rate);
// The peak of a steady tone the style's outputs render.
float toneAmplitudeOf(const SoundStyle& style, int rate);
// The style's static crashes at `rate`, none when it asks for none.
std::optional<StaticCrashes> makeStaticCrashes(const SoundStyle& style,
                                              int rate);
// The style's noise at `rate`, none when it asks for none.
std::optional<AirNoise> makeAirNoise(const SoundStyle& style, int rate);

}  // namespace cwsuite
