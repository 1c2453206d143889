/*
 * Parses each sound shaping option into its field of a SoundStyle, then checks the finished style
 * against the chosen output. The option parsers share two number readers, one for whole numbers
 * and one for reals with bounds, and a refused value leaves the style as it was because the field
 * is assigned only after the checks. checkSoundStyle needs the sound choice already parsed, since
 * it looks at its kind and file name.
 */
#include "core/sound/sound_style_option.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// std::to_string writes six decimals, so 0.5 comes as "0.500000" and is cut to "0.5". For 10 the
// erase stops at the point, which keeps the zero of the whole number, and the point is then
// dropped.
std::string text(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

[[noreturn]] void refuse(std::string_view option, std::string_view value,
                         const std::string& wanted) {
  throw UsageError("--" + std::string(option) + "=" + std::string(value) +
                   ": " + wanted);
}

// True only when the whole value is one number that fits T. A value like "12x" still writes 12 to
// out before it is refused, so callers parse into a local. For an unsigned T a minus sign is
// refused too.
template <typename T>
bool parseWhole(std::string_view value, T& out) {
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, out);
  return ec == std::errc() && ptr == end && !value.empty();
}

double parseReal(std::string_view option, std::string_view value, double low,
                 double high, const char* unit) {
  double v = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, v);
  const std::string wanted =
      "give a number from " + text(low) + " to " + text(high) + " " + unit;
  // std::from_chars also reads "inf" and "nan"; a NaN compares false with both bounds, so only the
  // isfinite test keeps it out.
  if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) ||
      v < low || v > high) {
    refuse(option, value, wanted);
  }
  return v;
}

}  // namespace

void parseRateOption(std::string_view value, SoundStyle& style) {
  int rate = 0;
  if (!parseWhole(value, rate) || rate < kLowestRate || rate > kHighestRate) {
    refuse("rate", value,
           "give a whole number of hertz from " + std::to_string(kLowestRate) +
               " to " + std::to_string(kHighestRate));
  }
  style.rate = rate;
}

void parseRiseOption(std::string_view value, SoundStyle& style) {
  // Given and bounded in milliseconds, kept in seconds: 5 becomes 0.005.
  style.riseSeconds = parseReal("rise", value, kShortestRiseMs, kLongestRiseMs,
                                "milliseconds") /
                      1000;
}

void parseNoiseOption(std::string_view value, SoundStyle& style) {
  style.noiseDb =
      parseReal("noise", value, kLowestNoiseDb, kHighestNoiseDb, "dB");
}

void parseQsbOption(std::string_view value, SoundStyle& style) {
  style.fadeSeconds = parseReal("qsb", value, kShortestFadeSeconds,
                                kLongestFadeSeconds, "seconds");
}

void parseCrashesOption(std::string_view value, SoundStyle& style) {
  if (value.empty()) {
    style.crashesPerMinute = kDefaultCrashesPerMinute;
    return;
  }
  // The lowest rate accepted is 1, so 0 is refused; no crashes is said by leaving the option out.
  style.crashesPerMinute =
      parseReal("crashes", value, 1, kMostCrashesPerMinute, "a minute");
}

void parseDriftOption(std::string_view value, SoundStyle& style) {
  style.driftHertz = parseReal("drift", value, 0, kMostDriftHertz, "Hz");
}

void parseChirpOption(std::string_view value, SoundStyle& style) {
  // Unlike the drift, the chirp takes a sign, so its bounds lie evenly either side of zero.
  style.chirpHertz =
      parseReal("chirp", value, -kMostChirpHertz, kMostChirpHertz, "Hz");
}

void parseSeedOption(std::string_view value, SoundStyle& style) {
  std::uint64_t seed = 0;
  if (!parseWhole(value, seed)) {
    refuse("seed", value, "give a whole number from 0 to 18446744073709551615");
  }
  style.seed = seed;
}

void parseQualityOption(std::string_view value, SoundStyle& style) {
  int quality = 0;
  if (!parseWhole(value, quality) || quality < 0 || quality > kBestQuality) {
    refuse("quality", value,
           "give a whole number from 0 (smallest) to " +
               std::to_string(kBestQuality) + " (best)");
  }
  style.quality = quality;
}

void checkSoundStyle(const SoundStyle& style, const SoundChoice& sound,
                     bool rateGiven) {
  const bool file = sound.kind == SoundChoice::Kind::kFile;
  if (rateGiven && !file) {
    throw UsageError("--rate applies only to a sound file (--sound=file:PATH)");
  }
  if (style.quality) {
    // The extension runs from the last dot and is compared in lower case, so "take.OGG" passes. A
    // dot in a directory alone, as in "a.b/take", gives ".b/take", which matches no format and is
    // refused.
    const auto dot = sound.name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : sound.name.substr(dot);
    for (char& c : ext) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!file || (ext != ".ogg" && ext != ".opus" && ext != ".mp3")) {
      throw UsageError(
          "--quality applies only to a .ogg, .opus or .mp3 sound file");
    }
  }
}

}  // namespace cwsuite
