/*
 * Reads a whole file into interleaved floats, and finds where such samples cross a fixed level of
 * 0.25.
 */
#include "tests/support/sound_file_read_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace test_support {

ReadBack readBack(const std::string& path) {
  ReadBack r;
  // sf_open needs info.format zero when reading, which ReadBack's initializer ensures.
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &r.info);
  EXPECT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
  if (f == nullptr) return r;
  // A frame holds a sample of each channel.
  const auto channels = static_cast<std::size_t>(std::max(r.info.channels, 1));
  r.samples.resize(static_cast<std::size_t>(r.info.frames) * channels);
  // Trims to the frames really read, so a short read leaves no trailing zeros.
  r.samples.resize(static_cast<std::size_t>(
                       sf_readf_float(f, r.samples.data(), r.info.frames)) *
                   channels);
  sf_close(f);
  return r;
}

std::vector<float> samplesOf(const std::string& path) {
  return readBack(path).samples;
}

double crossingOnParity(const std::vector<float>& s, std::size_t from,
                        bool rising) {
  for (std::size_t n = from; n + 2 < s.size(); n += 2) {
    const double a = std::abs(s[n]), b = std::abs(s[n + 2]);
    if (rising ? (a < 0.25 && b >= 0.25) : (a >= 0.25 && b < 0.25)) {
      // Interpolates linearly; the test above rules out b == a. Rising from 0.125 at n = 10 to
      // 0.375 gives 10 + 2 * 0.125 / 0.25 = 11.
      return static_cast<double>(n) + 2 * (0.25 - a) / (b - a);
    }
  }
  return -1;
}

}  // namespace test_support
