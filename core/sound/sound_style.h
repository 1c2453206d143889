// How the tones sound beyond their timing: the sample rate of a file, the
// edge time, and the sound of the air (noise, fading) with its seed. Plain
// values, set once from the command line. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace cwsuite {

class VoiceMixer;

// Bounds of the settings, as the options accept them.
inline constexpr int kLowestRate = 8000;
inline constexpr int kHighestRate = 96000;
inline constexpr double kShortestRiseMs = 1;
inline constexpr double kLongestRiseMs = 10;
inline constexpr double kLowestNoiseDb = -10;
inline constexpr double kHighestNoiseDb = 60;
inline constexpr double kShortestFadeSeconds = 1;
inline constexpr double kLongestFadeSeconds = 600;
inline constexpr int kBestQuality = 10;
inline constexpr double kMostCrashesPerMinute = 600;
inline constexpr double kDefaultCrashesPerMinute = 10;
inline constexpr double kMostDriftHertz = 100;
inline constexpr double kMostChirpHertz = 200;

struct SoundStyle {
  int rate = 48000;            // frames per second of a sound file
  double riseSeconds = 0.005;  // rise and fall time of a tone's edges
  // Signal-to-noise ratio in 500 Hz around the tone; none: no noise.
  std::optional<double> noiseDb;
  // Period of the fading, seconds; none: a steady signal.
  std::optional<double> fadeSeconds;
  // The seed of noise and fading; none: a new one every run.
  std::optional<std::uint64_t> seed;
  // 0 (smallest file) to 10 (best sound) for the lossy formats; none: the
  // encoder's own default.
  std::optional<int> quality;
  // Static crashes a minute on average; none: no crashes.
  std::optional<double> crashesPerMinute;
  // The tone's pitch wanders this far either side (0: steady), and starts
  // this far off at each key-down, settling at once (0: clean).
  double driftHertz = 0;
  double chirpHertz = 0;
  // Hard keying: no rise or fall, the tone clicks.
  bool clicks = false;
  // Two channels, each voice placed left to right by its pitch.
  bool stereo = false;
  // Other stations summed into the output beside the user's tones; none:
  // the user's own voice alone. Shared with whoever keys them.
  std::shared_ptr<VoiceMixer> voices;
  bool operator==(const SoundStyle&) const = default;
};

}  // namespace cwsuite
