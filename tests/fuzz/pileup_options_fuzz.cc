// Any text through the pileup's option parsers: a value is taken only within
// its bounds, a refusal is a UsageError that leaves the options as they
// were, and nothing else happens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/system/errors.h"
#include "practice/pileup/pileup_options.h"

namespace {

void check(const cwsuite::practice::PileupOptions& o) {
  if (o.callers && (*o.callers < 1 || *o.callers > cwsuite::practice::kMostCallers)) std::abort();
  if (!(o.slowestWpm >= cwsuite::practice::kSlowestCaller && o.fastestWpm <= cwsuite::practice::kFastestCaller &&
        o.slowestWpm <= o.fastestWpm)) {
    std::abort();
  }
  if (!(o.qrnPerMinute >= 0 && o.qrnPerMinute <= 600)) std::abort();
  if (o.myCall.empty() || o.myCall.size() > 12) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (auto parse : {cwsuite::practice::setPileupCallers, cwsuite::practice::setPileupSpeeds,
                     cwsuite::practice::setPileupQrn, cwsuite::practice::setPileupFaults,
                     cwsuite::practice::setPileupExchange, cwsuite::practice::setPileupMyCall}) {
    cwsuite::practice::PileupOptions options;
    const cwsuite::practice::PileupOptions before = options;
    try {
      parse(options, value);
    } catch (const cwsuite::UsageError&) {
      if (!(options == before)) std::abort();
    }
    check(options);
  }
  return 0;
}
