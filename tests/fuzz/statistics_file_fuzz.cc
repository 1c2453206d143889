// Any file content through the statistics parser: it is refused with a
// RunTimeError or accepted; what it accepts formats back to text that parses
// to the same, and a merge onto it never breaks that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "practice/statistics_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cwsuite::practice::Statistics parsed;
  try {
    parsed = cwsuite::practice::parseStatistics(text);
  } catch (const cwsuite::RunTimeError&) {
    return 0;
  }
  const std::string formatted = cwsuite::practice::formatStatistics(parsed);
  if (cwsuite::practice::formatStatistics(cwsuite::practice::parseStatistics(formatted)) != formatted)
    std::abort();
  parsed.merge(cwsuite::practice::parseStatistics(formatted));
  const std::string merged = cwsuite::practice::formatStatistics(parsed);
  if (cwsuite::practice::formatStatistics(cwsuite::practice::parseStatistics(merged)) != merged)
    std::abort();
  return 0;
}
