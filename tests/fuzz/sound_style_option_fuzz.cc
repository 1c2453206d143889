// Any text through the sound options' parsers: a value is taken only within
// its bounds, a refusal is a UsageError that leaves the style as it was, and
// nothing else happens.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"

namespace {

void check(const core::SoundStyle& s) {
  if (s.rate < core::kLowestRate || s.rate > core::kHighestRate) std::abort();
  const double riseMs = s.riseSeconds * 1000;
  if (!(riseMs >= core::kShortestRiseMs - 1e-9 &&
        riseMs <= core::kLongestRiseMs + 1e-9)) {
    std::abort();
  }
  if (s.noiseDb && !(*s.noiseDb >= core::kLowestNoiseDb &&
                     *s.noiseDb <= core::kHighestNoiseDb)) {
    std::abort();
  }
  if (s.fadeSeconds && !(*s.fadeSeconds >= core::kShortestFadeSeconds &&
                         *s.fadeSeconds <= core::kLongestFadeSeconds)) {
    std::abort();
  }
  if (s.quality && (*s.quality < 0 || *s.quality > core::kBestQuality)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (auto parse : {core::parseRateOption, core::parseRiseOption,
                     core::parseNoiseOption, core::parseQsbOption,
                     core::parseSeedOption, core::parseQualityOption}) {
    core::SoundStyle style;
    const core::SoundStyle before = style;
    try {
      parse(value, style);
    } catch (const core::UsageError&) {
      if (!(style == before)) std::abort();
    }
    check(style);
  }
  return 0;
}
