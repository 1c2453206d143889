// Callsigns for the stations of a pileup: a country prefix with its CQ
// zone, a digit and a suffix of one to three letters, drawn from a seed.
// Program thread only.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace practice {

struct DrawnCall {
  std::string call;
  int zone = 0;  // CQ zone of its country
};

class PileupCallsigns {
 public:
  explicit PileupCallsigns(std::uint64_t seed) : random_(seed) {}
  DrawnCall next();

 private:
  std::mt19937_64 random_;
};

}  // namespace practice
