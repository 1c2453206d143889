#include "practice/pileup/pileup_callsigns.h"

#include <iterator>

namespace practice {
namespace {

struct Prefix {
  const char* prefix;
  int zone;
  int weight;  // how often it is heard in a contest
};

// Where contest stations come from, roughly as often as they are heard.
constexpr Prefix kPrefixes[] = {
    {"K", 5, 8},   {"W", 5, 8},   {"N", 4, 5},   {"AA", 4, 2},  {"KB", 3, 1},
    {"VE", 4, 3},  {"DL", 14, 8}, {"DK", 14, 3}, {"G", 14, 4},  {"M", 14, 2},
    {"F", 14, 3},  {"EA", 14, 3}, {"I", 15, 4},  {"IK", 15, 2}, {"ON", 14, 2},
    {"PA", 14, 3}, {"OH", 15, 3}, {"SM", 14, 3}, {"LA", 14, 2}, {"OZ", 14, 2},
    {"SP", 15, 4}, {"OK", 15, 3}, {"OM", 15, 2}, {"HA", 15, 2}, {"S5", 15, 2},
    {"9A", 15, 2}, {"YO", 20, 2}, {"LZ", 20, 2}, {"UA", 16, 4}, {"RA", 16, 2},
    {"UR", 16, 2}, {"JA", 25, 4}, {"JH", 25, 2}, {"VK", 30, 1}, {"ZL", 32, 1},
    {"PY", 11, 2}, {"LU", 13, 1}, {"CE", 12, 1}, {"ZS", 38, 1}, {"4X", 20, 1},
};

}  // namespace

DrawnCall PileupCallsigns::next() {
  int total = 0;
  for (const Prefix& p : kPrefixes) total += p.weight;
  int pick = std::uniform_int_distribution<int>(0, total - 1)(random_);
  const Prefix* prefix = &kPrefixes[0];
  for (const Prefix& p : kPrefixes) {
    if (pick < p.weight) {
      prefix = &p;
      break;
    }
    pick -= p.weight;
  }
  DrawnCall call;
  call.zone = prefix->zone;
  call.call = prefix->prefix;
  // A prefix ending in a digit already has its number.
  const char lastOfPrefix = call.call.back();
  if (lastOfPrefix < '0' || lastOfPrefix > '9') {
    call.call += static_cast<char>(
        '0' + std::uniform_int_distribution<int>(0, 9)(random_));
  }
  // One-letter suffixes are rare; two and three are the rule.
  const int letters = std::discrete_distribution<int>({1, 6, 8})(random_) + 1;
  std::uniform_int_distribution<int> letter(0, 25);
  for (int i = 0; i < letters; ++i) {
    call.call += static_cast<char>('A' + letter(random_));
  }
  return call;
}

}  // namespace practice
