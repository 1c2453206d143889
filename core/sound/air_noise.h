// The noise of a band heard through a receiver: white noise through a
// band-pass filter centred on the tone (Gaussian by the time it leaves it),
// scaled so that the ratio of the tone's power to the noise power in the 500 Hz
// around it is the one asked for. Generated in order, sample after sample, from
// a seed: one output stream owns it (the file sink's thread, or the ALSA render
// thread).
#pragma once

#include <cstdint>
#include <span>

namespace cwsuite {

class AirNoise {
 public:
  // The band in which the ratio is measured, centred on the tone.
  static constexpr double kMeasuredBandHertz = 500;
  // Peak headroom the tone amplitude leaves for the noise, in its deviations.
  static constexpr double kPeakDeviations = 4;

  // snrDb: the ratio against a steady tone of toneAmplitude at centreHertz.
  AirNoise(int rate, double snrDb, double toneAmplitude, std::uint64_t seed,
           int centreHertz);

  // Moves the band to a tone of another pitch, keeping the ratio.
  void retune(int centreHertz);
  // Adds the next out.size() samples of noise to out.
  void addTo(std::span<float> out);

  // A tone amplitude at or below `wanted` whose peaks with the noise of
  // snrDb stay within full scale (kPeakDeviations deviations).
  static float toneAmplitudeFor(int rate, double snrDb, float wanted,
                                int centreHertz);

 private:
  struct Biquad {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0;  // b1 is 0 for a band-pass
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x);
    double powerGainAt(double w) const;
  };
  void design(int centreHertz);
  double next();

  int rate_;
  double snrDb_;
  double toneAmplitude_;
  int centre_ = 0;
  Biquad first_, second_;
  // Noise power in the measured band around the centre, and in all, for a
  // white input of unit variance through the filter.
  double bandGain_ = 0;
  double totalGain_ = 0;
  double deviation_ = 0;  // of the white input
  std::uint64_t state_;   // splitmix64: fast, and any seed is a good one
};

}  // namespace cwsuite
