/*
 * Builds one exchange per call: a callsign from its own generator, the fixed 5NN, then a CQ zone
 * or a serial, zero-filled and cut on request. The callsign has to be drawn first, because the
 * zone is picked from the list of the country last drawn.
 */
#include "practice/exchange_generator.h"

#include <cmath>

namespace cwsuite::practice {

std::string cutNumbers(std::string digits) {
  for (char& c : digits) {
    if (c == '0') c = 'T';
    if (c == '1') c = 'A';
    if (c == '9') c = 'N';
  }
  return digits;
}

ExchangeGenerator::ExchangeGenerator(std::uint32_t seed, Kind kind,
                                     bool cutNumbers)
    : engine_(seed), calls_(seed ^ 0x85EBCA6Bu), kind_(kind), cut_(cutNumbers) {}

std::string ExchangeGenerator::number(int value, int width) const {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return cut_ ? cutNumbers(text) : text;
}

std::string ExchangeGenerator::nextItem() {
  std::string item = calls_.next() + " 5NN ";
  if (kind_ == Kind::kZone) {
    const std::vector<int>& zones = calls_.lastCountry().cqZones;
    // The zone list must hold at least one entry, as size() - 1 would wrap on none.
    const int zone = zones[std::uniform_int_distribution<std::size_t>(
        0, zones.size() - 1)(engine_)];
    return item + number(zone, 2);
  }
  // Serials as they stand through a contest: most callers have made a few
  // hundred contacts, some past a thousand; three digits at least.
  const double u = std::uniform_real_distribution<double>(0, 1)(engine_);
  // Squaring leans towards low serials: u = 0.5 gives 1 + 450 = 451, not 901.
  const int serial = 1 + static_cast<int>(std::floor(1800 * u * u));
  return item + number(serial, 3);
}

}  // namespace cwsuite::practice
