// Any file content through the best-scores parser: refused with a
// RunTimeError or accepted; what it accepts formats back to text that parses
// to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "practice/best_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<cwsuite::practice::BestScore> parsed;
  try {
    parsed = cwsuite::practice::parseBestScores(text);
  } catch (const cwsuite::RunTimeError&) {
    return 0;
  }
  const std::string formatted = cwsuite::practice::formatBestScores(parsed);
  if (cwsuite::practice::formatBestScores(cwsuite::practice::parseBestScores(formatted)) != formatted)
    std::abort();
  return 0;
}
