#include "core/console/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace cwsuite {
namespace {

constexpr int kSignificantDigits = 7;

// The significant digits (no trailing zeros) and the decimal exponent of the
// first one: value = 0.d1d2... * 10^(exponent + 1).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal splitScientific(std::string_view text) {
  // text is "d.ddde+XX" or "de-XX".
  Decimal out;
  const std::size_t e = text.find('e');
  for (char ch : text.substr(0, e)) {
    if (ch != '.') out.digits += ch;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') {
    out.digits.pop_back();
  }
  // from_chars takes a '-' but no '+'.
  std::size_t start = e + 1;
  if (text[start] == '+') ++start;
  std::from_chars(text.data() + start, text.data() + text.size(),
                  out.exponent);
  return out;
}

// The shortest digits that read back as `magnitude`, rounded to 7
// significant digits when the shortest form needs more.
Decimal shortestDecimal(float magnitude) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                              std::chars_format::scientific);
  Decimal shortest = splitScientific(std::string_view(buffer, result.ptr));
  if (shortest.digits.size() <= kSignificantDigits) return shortest;
  result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                         std::chars_format::scientific, kSignificantDigits - 1);
  return splitScientific(std::string_view(buffer, result.ptr));
}

std::string plainForm(const Decimal& d) {
  const int digits = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    // No leading zero before the point: 0.5 is ".5". (Built by appends:
    // "." + std::string trips a false -Wrestrict in GCC 12 at -O3.)
    std::string out = ".";
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += d.digits;
    return out;
  }
  const int whole = d.exponent + 1;
  if (digits <= whole) return d.digits + std::string(whole - digits, '0');
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string exponentForm(const Decimal& d) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += d.exponent < 0 ? "E-" : "E+";
  const int magnitude = std::abs(d.exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

// The plain form fits when it needs no more than 7 digit positions.
bool fitsPlain(const Decimal& d) {
  const int digits = static_cast<int>(d.digits.size());
  if (d.exponent >= 0) return d.exponent + 1 <= kSignificantDigits;
  return -d.exponent - 1 + digits <= kSignificantDigits;
}

}  // namespace

std::string formatNumber(float value) {
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (std::isnan(value)) return " NaN ";
  if (std::isinf(value)) return sign + "Inf ";
  if (value == 0) return " 0 ";
  const Decimal d = shortestDecimal(std::fabs(value));
  return sign + (fitsPlain(d) ? plainForm(d) : exponentForm(d)) + " ";
}

}  // namespace cwsuite
