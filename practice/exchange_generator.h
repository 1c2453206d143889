// Contest exchanges as they are copied: the caller's callsign, 5NN and a
// serial number or the caller's CQ zone, with numbers cut (T for 0, A for 1,
// N for 9) when asked. Owns its random engine; program thread only.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "practice/callsign_generator.h"
#include "practice/material_source.h"

namespace cwsuite::practice {

class ExchangeGenerator final : public MaterialSource {
 public:
  enum class Kind { kSerial, kZone };
  ExchangeGenerator(std::uint32_t seed, Kind kind, bool cutNumbers);

  // E.g. "DL1ABC 5NN 123", "JA1XYZ 5NN 25", cut "K1AB 5NN TT7".
  std::string nextItem() override;

 private:
  std::string number(int value, int width) const;

  std::mt19937 engine_;
  CallsignGenerator calls_;
  Kind kind_;
  bool cut_;
};

// `digits` with 0, 1 and 9 cut to T, A and N.
std::string cutNumbers(std::string digits);

}  // namespace cwsuite::practice
