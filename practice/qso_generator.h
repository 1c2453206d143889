// Whole QSOs as hams send them in CW: a call with DE and both callsigns, then
// overs with the report, name, QTH, rig, antenna and weather in one of the
// usual orders and wordings, and the farewell with 73. Each QSO is drawn
// anew. Owns its random engine; program thread only.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "practice/callsign_generator.h"
#include "practice/material_source.h"

namespace cwsuite::practice {

class QsoGenerator final : public MaterialSource {
 public:
  explicit QsoGenerator(std::uint32_t seed);

  // One QSO: its overs parted by spaces, prosigns as "<AR>", "<KN>", "<SK>"
  // and "<BT>".
  std::string nextItem() override;
  bool ownLines() const override { return true; }

 private:
  struct Station {
    std::string call;
    std::string name;
    std::string qth;
    std::string rig;
    std::string antenna;
    std::string power;
  };
  Station station();
  std::string report();
  // The station's own details (rig, antenna, weather) in a drawn order.
  std::string details(const Station& s);
  const std::string& any(const std::vector<std::string>& list);
  bool chance(double p);

  std::mt19937 engine_;
  CallsignGenerator calls_;
};

}  // namespace cwsuite::practice
