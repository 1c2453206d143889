// Sound files read back through libsndfile for the tests that write them,
// and where a keyed tone's envelope crosses half amplitude. Any thread; a
// file that cannot be opened fails the calling test with its name.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

struct ReadBack {
  SF_INFO info{};
  std::vector<float> samples;  // what libsndfile gave back, channels interleaved
};

ReadBack readBack(const std::string& path);

// Just the samples of readBack(path).
std::vector<float> samplesOf(const std::string& path);

// Where the envelope of a tone at a quarter of the rate (every other sample
// at its peak, the others zero) crosses half amplitude, looking at every
// other sample from `from` on; -1 if never.
double crossingOnParity(const std::vector<float>& s, std::size_t from,
                        bool rising);

}  // namespace test_support
