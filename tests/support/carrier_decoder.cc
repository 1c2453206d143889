#include "tests/support/carrier_decoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>

namespace test_support {
namespace {

// Moving averages over 1/60, 1/75 and 1/90 s one after another: nulls at
// 60, 75 and 90 Hz either side of the carrier, where the neighbours of a
// pileup sit, for a smear of about 40 ms.
std::vector<std::complex<double>> smooth(std::vector<std::complex<double>> x,
                                         int rate) {
  for (const int nullHertz : {60, 75, 90}) {
    const auto width = static_cast<std::size_t>(rate / nullHertz);
    std::vector<std::complex<double>> y(x.size());
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sum += x[i];
      if (i >= width) sum -= x[i - width];
      y[i] = sum / static_cast<double>(width);
    }
    x = std::move(y);
  }
  return x;
}

}  // namespace

std::string decodeCarrier(const std::vector<float>& samples, int rate,
                          double hertz, double unitSeconds,
                          const cwsuite::MorseAlphabet& alphabet) {
  std::map<std::string, char> characters;
  for (int row = 0; row < alphabet.size(); ++row) {
    characters[alphabet.code(row)] = alphabet.character(row)[0];
  }
  // Down to 0 Hz, then narrowed.
  std::vector<std::complex<double>> base(samples.size());
  const std::complex<double> step =
      std::polar(1.0, -2 * std::numbers::pi * hertz / rate);
  std::complex<double> z = 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    base[i] = static_cast<double>(samples[i]) * z;
    z *= step;
    if (i % 4096 == 0) z /= std::abs(z);
  }
  base = smooth(std::move(base), rate);
  std::vector<double> envelope(base.size());
  double peak = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    envelope[i] = std::abs(base[i]);
    peak = std::max(peak, envelope[i]);
  }
  // Marks and spaces with a little hysteresis around half the peak.
  const double on = 0.55 * peak, off = 0.45 * peak;
  const double unit = unitSeconds * rate;
  std::string text, code;
  bool keyed = false;
  std::size_t since = 0;
  auto endCharacter = [&] {
    if (code.empty()) return;
    const auto found = characters.find(code);
    text += found == characters.end() ? '*' : found->second;
    code.clear();
  };
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    if (!keyed && envelope[i] > on) {
      const double gap = static_cast<double>(i - since);
      if (since != 0 && gap > 2 * unit) endCharacter();
      if (since != 0 && gap > 5 * unit && !text.empty() && text.back() != ' ')
        text += ' ';
      keyed = true;
      since = i;
    } else if (keyed && envelope[i] < off) {
      code += static_cast<double>(i - since) > 2 * unit ? '-' : '.';
      keyed = false;
      since = i;
    }
  }
  // A mark still on at the end of the recording ends there.
  if (keyed) code += static_cast<double>(envelope.size() - since) > 2 * unit ? '-' : '.';
  endCharacter();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace test_support
