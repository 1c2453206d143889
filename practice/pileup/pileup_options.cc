/*
 * Turns the text of command-line options into fields of PileupOptions and throws UsageError for
 * what it refuses. Each setter finishes its checks before it writes, so a refused value leaves the
 * options as they were. checkPileupOptions belongs after the last setter, since it judges the
 * combined result.
 */
#include "practice/pileup/pileup_options.h"

#include <cctype>
#include <charconv>
#include <string>

#include "core/system/errors.h"

namespace cwsuite::practice {
namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" parses as 12 but leaves ptr short of the end and is refused. A leading space or plus sign
// and a value too large for the type fail too.
template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void setPileupCallers(PileupOptions& options, std::string_view value) {
  if (value.empty()) {
    options.callers = kDefaultCallers;
    return;
  }
  const auto n = numberOf<int>(value);
  if (!n || *n < 1 || *n > kMostCallers) {
    throw cwsuite::UsageError("--pileup takes a number of callers from 1 to " +
                           std::to_string(kMostCallers) + ", not '" +
                           std::string(value) + "'");
  }
  options.callers = *n;
}

void setPileupSpeeds(PileupOptions& options, std::string_view value) {
  // Without a dash, substr up to npos is the whole value, so "25" gives 25 for both ends. "22-"
  // leaves the high end empty, which numberOf refuses.
  const auto dash = value.find('-');
  const std::string_view low = value.substr(0, dash);
  const std::string_view high =
      dash == std::string_view::npos ? low : value.substr(dash + 1);
  const auto a = numberOf<float>(low);
  const auto b = numberOf<float>(high);
  // A falling range such as 30-20 is refused, not swapped.
  if (!a || !b || *a < kSlowestCaller || *b > kFastestCaller || *a > *b) {
    throw cwsuite::UsageError(
        "--caller-wpm takes LOW-HIGH (or one speed) within 10 to 60 wpm, not '" +
        std::string(value) + "'");
  }
  options.slowestWpm = *a;
  options.fastestWpm = *b;
}

void setPileupQrn(PileupOptions& options, std::string_view value) {
  const auto n = numberOf<double>(value);
  if (!n || *n < 0 || *n > 600) {
    throw cwsuite::UsageError(
        "--qrn takes static crashes a minute, 0 to 600, not '" +
        std::string(value) + "'");
  }
  // Fractions are accepted; at 0 openVoices sets up no crashes.
  options.qrnPerMinute = *n;
}

void setPileupFaults(PileupOptions& options, std::string_view value) {
  // All of the list or nothing of it.
  bool chirp = false, drift = false, clicks = false;
  // An empty value gives no faults. "chirp," passes, because nothing is left after the comma, but
  // "chirp,,drift" holds an empty item and throws.
  while (!value.empty()) {
    const auto comma = value.find(',');
    const std::string_view item = value.substr(0, comma);
    if (item == "chirp") {
      chirp = true;
    } else if (item == "drift") {
      drift = true;
    } else if (item == "clicks") {
      clicks = true;
    } else {
      throw cwsuite::UsageError(
          "--faults takes a list of chirp, drift and clicks, not '" +
          std::string(item) + "'");
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  // The list replaces the flags set earlier; it does not add to them.
  options.chirp = chirp;
  options.drift = drift;
  options.clicks = clicks;
}

void setPileupExchange(PileupOptions& options, std::string_view value) {
  if (value == "serial") {
    options.zones = false;
  } else if (value == "zone") {
    options.zones = true;
  } else {
    throw cwsuite::UsageError("--exchange takes serial or zone, not '" +
                           std::string(value) + "'");
  }
}

void setPileupMyCall(PileupOptions& options, std::string_view value) {
  std::string call;
  for (const char c : value) {
    // The character functions are undefined for negative values, which a plain char above 127 can
    // be.
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '/') {
      throw cwsuite::UsageError(
          "--call takes a callsign of letters, digits and '/', not '" +
          std::string(value) + "'");
    }
    call += static_cast<char>(std::toupper(u));
  }
  if (call.empty() || call.size() > 12) {
    throw cwsuite::UsageError("--call takes a callsign of 1 to 12 characters");
  }
  options.myCall = call;
}

void checkPileupOptions(const PileupOptions& options) {
  // Once callers is set, the other options may have any values.
  if (options.callers) return;
  // Compares with a fresh PileupOptions, so a new field is covered through the defaulted
  // operator==, while the message must be extended by hand. An option given its default value
  // counts as not given.
  if (!(options == PileupOptions{})) {
    throw cwsuite::UsageError(
        "--caller-wpm, --qrm, --qrn, --faults, --single-call, "
        "--exchange, --call, --log and --scp shape a pileup: give --pileup "
        "too");
  }
}

}  // namespace cwsuite::practice
