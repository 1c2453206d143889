/*
 * Picks who answers a CQ, keys their calls into the field and reports when each starts and ends.
 * The random choices all draw on the field's own generator, so changing their number or order
 * changes what later draws from it give.
 */
#include "practice/pileup/pileup_calling.h"

#include <algorithm>
#include <chrono>

namespace cwsuite::practice {

CallRound answerCq(PileupField& field, cwsuite::Ticks at, bool singleCall,
                   const std::vector<bool>& calling) {
  std::vector<std::size_t> ready;
  for (std::size_t i = 0; i < calling.size(); ++i) {
    if (calling[i]) ready.push_back(i);
  }
  std::mt19937_64& random = field.random();
  // After the shuffle, the first entries are a random pick without repeats.
  std::shuffle(ready.begin(), ready.end(), random);
  CallRound round;
  round.end = at;
  if (ready.empty()) return round;
  // Between one and all of them; most CQs draw about half.
  std::size_t count = 1;
  if (!singleCall) {
    count = std::uniform_int_distribution<std::size_t>(1, ready.size())(random);
    // Averaging with half the crowd narrows the spread: of ten ready, a draw of 1 gives (1 + 5 +
    // 1) / 2 = 3 and a draw of 10 gives 8.
    count = std::max<std::size_t>(1, (count + ready.size() / 2 + 1) / 2);
  }
  std::uniform_real_distribution<double> delay(0.15, 1.1);
  std::uniform_real_distribution<double> uniform(0, 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t station = ready[i];
    const std::string& call = field.stations()[station].call;
    const std::string text = uniform(random) < 0.3 ? call + " " + call : call;
    PileupCall c;
    c.station = station;
    c.start = at + std::chrono::duration_cast<cwsuite::Ticks>(
                       std::chrono::duration<double>(delay(random)));
    c.end = field.send(station, text, c.start);
    round.end = std::max(round.end, c.end);
    round.calls.push_back(c);
  }
  std::sort(round.calls.begin(), round.calls.end(),
            [](const PileupCall& a, const PileupCall& b) { return a.start < b.start; });
  return round;
}

}  // namespace cwsuite::practice
