/*
 * Judges keyed Morse against the text asked for and against ideal element lengths.
 * measureSending() estimates one unit length from all elements together and expresses each kind's
 * mean in it; verdictOf() names the kinds that stray too far. Because the unit is shared, overlong
 * gaps make the other kinds come out shorter.
 */
#include "practice/send_measure.h"

#include <cmath>
#include <cstdio>

namespace cwsuite::practice {
namespace {

constexpr const char* kNames[kElementKinds] = {"dits", "dahs", "element gaps", "character gaps",
                                               "word gaps"};

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

SendMeasure measureSending(const std::string& asked, const std::string& decoded,
                           const std::vector<cwsuite::KeyedElement>& elements) {
  SendMeasure m;
  m.asked = asked;
  m.decoded = trimmed(decoded);
  m.right = m.decoded == trimmed(asked);
  std::array<double, kElementKinds> nanos{};
  double total = 0, idealTotal = 0;
  for (const cwsuite::KeyedElement& e : elements) {
    const auto kind = static_cast<std::size_t>(e.kind);
    ++m.counts[kind];
    nanos[kind] += static_cast<double>(e.length.count());
    total += static_cast<double>(e.length.count());
    idealTotal += kIdealUnits[kind];
  }
  // Avoids dividing by zero when nothing was timed; text and counts are already filled in.
  if (idealTotal == 0 || total <= 0) return m;
  const double unit = total / idealTotal;
  // A word is 50 units in the PARIS measure, so one word per minute has a unit of 1.2e9 ns; a 60
  // ms unit gives 20.
  m.wordsPerMinute = 1.2e9 / unit;
  for (std::size_t k = 0; k < kElementKinds; ++k) {
    if (m.counts[k] > 0) m.units[k] = nanos[k] / m.counts[k] / unit;
  }
  return m;
}

std::string verdictOf(const SendMeasure& m) {
  std::string verdict;
  for (std::size_t k = 0; k < kElementKinds; ++k) {
    if (m.counts[k] == 0) continue;
    // Relative error: 3.6 units against an ideal of 3 gives 0.2, and a negative value means short.
    const double off = m.units[k] / kIdealUnits[k] - 1;
    if (std::fabs(off) <= kVerdictTolerance) continue;
    char part[64];
    std::snprintf(part, sizeof part, "%s %s: %.1f units", kNames[k], off < 0 ? "short" : "long",
                  m.units[k]);
    if (!verdict.empty()) verdict += "; ";
    verdict += part;
  }
  return verdict.empty() ? "well keyed" : verdict;
}

}  // namespace cwsuite::practice
