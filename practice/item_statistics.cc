/*
 * Tallies drilled items by kind, one record call per item, and lays the tallies out as a
 * fixed-width table.
 */
#include "practice/item_statistics.h"

#include <algorithm>
#include <cstdio>

namespace cwsuite::practice {

void ItemStatistics::record(const std::string& kind,
                            const std::vector<Trial>& trials) {
  if (trials.empty()) return;
  ItemKindRecord& r = kinds_[kind];
  r.items += 1;
  if (std::all_of(trials.begin(), trials.end(),
                  [](const Trial& t) { return t.rightFirst; }))
    r.rightFirst += 1;
  // Only the first character's time is kept; an item without one still counts in items.
  if (trials.front().answerTime)
    r.firstKeyMs.push_back(static_cast<int>(trials.front().answerTime->count()));
}

std::string formatItemTable(const ItemStatistics& statistics) {
  std::string out = "items          count  right first  median ms\n";
  char line[96];
  for (const auto& [kind, r] : statistics.kinds()) {
    std::string median = "-";
    if (!r.firstKeyMs.empty()) {
      std::vector<int> sorted = r.firstKeyMs;
      std::sort(sorted.begin(), sorted.end());
      // An even count takes the lower middle time: of four, index (4 - 1) / 2 = 1, the second
      // smallest.
      median = std::to_string(sorted[(sorted.size() - 1) / 2]);
    }
    std::snprintf(line, sizeof line, "%-13s  %5d  %6d %3d%%  %9s\n",
                  kind.c_str(), r.items, r.rightFirst,
                  r.items > 0 ? r.rightFirst * 100 / r.items : 0,
                  median.c_str());
    out += line;
  }
  return out;
}

}  // namespace cwsuite::practice
