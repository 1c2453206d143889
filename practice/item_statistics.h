// Statistics per kind of item (calls, words...) of a response drill over
// practice material: how many items had every character right at the first
// try, and the time from the heard end of each item's first character to
// the first key typed for it. Kept for the run only. Program thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "practice/statistics.h"

namespace cwsuite::practice {

struct ItemKindRecord {
  int items = 0;
  int rightFirst = 0;
  std::vector<int> firstKeyMs;
};

class ItemStatistics {
 public:
  // One item of `kind` drilled as `trials`, one per character drilled.
  void record(const std::string& kind, const std::vector<Trial>& trials);
  const std::map<std::string, ItemKindRecord>& kinds() const { return kinds_; }
  bool empty() const { return kinds_.empty(); }

 private:
  std::map<std::string, ItemKindRecord> kinds_;
};

// "items  count  right first  median ms" and a line per kind.
std::string formatItemTable(const ItemStatistics& statistics);

}  // namespace cwsuite::practice
