// How the stations of a pileup answer a CQ: a random number of them (one in
// single-call mode), each after its own short delay, each sending its call
// once or twice. Program thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ticks.h"
#include "practice/pileup/pileup_field.h"

namespace cwsuite::practice {

struct PileupCall {
  std::size_t station = 0;
  cwsuite::Ticks start{0};
  cwsuite::Ticks end{0};
};

struct CallRound {
  std::vector<PileupCall> calls;  // in the order they start
  cwsuite::Ticks end{0};             // when the last caller has finished
};

// Keys the callers of one CQ into the field from `at`: some of the stations
// that `calling` marks (all of them may be absent: a quiet CQ). REQUIRES:
// calling.size() == the field's stations.
CallRound answerCq(PileupField& field, cwsuite::Ticks at, bool singleCall,
                   const std::vector<bool>& calling);

}  // namespace cwsuite::practice
