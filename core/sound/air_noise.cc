#include "core/sound/air_noise.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace cwsuite {
namespace {

// The receiver's filter: about 800 Hz wide at each of its two stages, wide
// enough to hiss, narrow enough to sound like a CW filter.
constexpr double kStageWidthHertz = 800;
// The filter is run this long before the first sample, so the noise starts
// at its steady level.
constexpr double kSettleSeconds = 0.25;

// Integrates f over [from, to] hertz by the midpoint rule in 1 Hz strips.
template <typename F>
double integrate(double from, double to, F f) {
  const int strips = std::max(1, static_cast<int>(std::ceil(to - from)));
  const double width = (to - from) / strips;
  double sum = 0;
  for (int i = 0; i < strips; ++i) sum += f(from + (i + 0.5) * width);
  return sum * width;
}

}  // namespace

double AirNoise::Biquad::step(double x) {
  const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

double AirNoise::Biquad::powerGainAt(double w) const {
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (b0 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
  return std::norm(h);
}

AirNoise::AirNoise(int rate, double snrDb, double toneAmplitude,
                   std::uint64_t seed, int centreHertz)
    : rate_(rate), snrDb_(snrDb), toneAmplitude_(toneAmplitude), state_(seed) {
  design(centreHertz);
  const auto settle = static_cast<int>(kSettleSeconds * rate_);
  for (int i = 0; i < settle; ++i) next();
}

void AirNoise::design(int centreHertz) {
  centre_ = centreHertz;
  const double nyquist = rate_ / 2.0;
  const double f0 =
      std::clamp(static_cast<double>(centreHertz), 1.0, nyquist - 1.0);
  const double w0 = 2 * std::numbers::pi * f0 / rate_;
  const double q = f0 / kStageWidthHertz;
  const double alpha = std::sin(w0) / (2 * q);
  // The band-pass of constant 0 dB peak gain, normalised by a0.
  const double a0 = 1 + alpha;
  for (Biquad* b : {&first_, &second_}) {
    b->b0 = alpha / a0;
    b->b2 = -alpha / a0;
    b->a1 = -2 * std::cos(w0) / a0;
    b->a2 = (1 - alpha) / a0;
  }
  // White noise of unit variance has a one-sided density of 2/rate per Hz.
  const auto density = [&](double hertz) {
    const double w = 2 * std::numbers::pi * hertz / rate_;
    return 2.0 / rate_ * first_.powerGainAt(w) * second_.powerGainAt(w);
  };
  const double half = kMeasuredBandHertz / 2;
  bandGain_ = integrate(std::max(0.0, f0 - half), std::min(nyquist, f0 + half),
                        density);
  totalGain_ = integrate(0, nyquist, density);
  const double signalPower = toneAmplitude_ * toneAmplitude_ / 2;
  const double noisePower = signalPower / std::pow(10.0, snrDb_ / 10);
  deviation_ = std::sqrt(noisePower / bandGain_);
}

void AirNoise::retune(int centreHertz) {
  if (centreHertz == centre_) return;
  // The filter's state carries over: a new pitch moves the band smoothly.
  design(centreHertz);
}

double AirNoise::next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // Uniform over [-0.5, 0.5) scaled to unit variance: white, and the narrow
  // filter after it sums enough samples to make its output Gaussian.
  constexpr double kUnitVariance = 3.4641016151377544;  // sqrt(12)
  const double white =
      (static_cast<double>(z >> 11) * 0x1.0p-53 - 0.5) * kUnitVariance;
  return second_.step(first_.step(deviation_ * white));
}

void AirNoise::addTo(std::span<float> out) {
  for (float& v : out) v += static_cast<float>(next());
}

float AirNoise::toneAmplitudeFor(int rate, double snrDb, float wanted,
                                 int centreHertz) {
  // The noise's deviation is proportional to the tone's amplitude: find it
  // for amplitude 1, then fit both under full scale.
  const AirNoise probe(rate, snrDb, 1.0, 0, centreHertz);
  const double deviationPerAmplitude =
      probe.deviation_ * std::sqrt(probe.totalGain_);
  const double fits = 1.0 / (1 + kPeakDeviations * deviationPerAmplitude);
  return static_cast<float>(std::min<double>(wanted, fits));
}

}  // namespace cwsuite
