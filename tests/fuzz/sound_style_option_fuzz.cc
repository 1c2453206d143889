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

void check(const cwsuite::SoundStyle& s) {
  if (s.rate < cwsuite::kLowestRate || s.rate > cwsuite::kHighestRate) std::abort();
  const double riseMs = s.riseSeconds * 1000;
  if (!(riseMs >= cwsuite::kShortestRiseMs - 1e-9 &&
        riseMs <= cwsuite::kLongestRiseMs + 1e-9)) {
    std::abort();
  }
  if (s.noiseDb && !(*s.noiseDb >= cwsuite::kLowestNoiseDb &&
                     *s.noiseDb <= cwsuite::kHighestNoiseDb)) {
    std::abort();
  }
  if (s.fadeSeconds && !(*s.fadeSeconds >= cwsuite::kShortestFadeSeconds &&
                         *s.fadeSeconds <= cwsuite::kLongestFadeSeconds)) {
    std::abort();
  }
  if (s.quality && (*s.quality < 0 || *s.quality > cwsuite::kBestQuality)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (auto parse : {cwsuite::parseRateOption, cwsuite::parseRiseOption,
                     cwsuite::parseNoiseOption, cwsuite::parseQsbOption,
                     cwsuite::parseSeedOption, cwsuite::parseQualityOption}) {
    cwsuite::SoundStyle style;
    const cwsuite::SoundStyle before = style;
    try {
      parse(value, style);
    } catch (const cwsuite::UsageError&) {
      if (!(style == before)) std::abort();
    }
    check(style);
  }
  return 0;
}
