// Callsigns shaped as real ones: a prefix from the blocks a country uses, a
// digit and a suffix of one to three letters, the countries drawn by how
// often they are heard on the air, with portable forms (/P, /M, DL/W1AW) now
// and then. Owns its random engine; one object per thread.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace cwsuite::practice {

// One country as its calls are heard: the prefixes it gives out (without the
// digit that follows), its share of the calls on the air and its CQ zones.
struct CallCountry {
  std::string_view name;
  double weight;
  std::vector<std::string> prefixes;
  std::vector<int> cqZones;
};

// The shares of portable forms among the calls drawn.
inline constexpr double kPortableShare = 0.03;      // W1AW/P
inline constexpr double kMobileShare = 0.01;        // W1AW/M
inline constexpr double kForeignPrefixShare = 0.02;  // DL/W1AW

class CallsignGenerator {
 public:
  // characters: the only characters a call may hold (upper case), e.g. a
  // Koch lesson's; empty for any. Throws cwsuite::UsageError when no call can
  // be made of them (no digit, or no country's prefix).
  explicit CallsignGenerator(std::uint32_t seed,
                             std::string_view characters = {});

  // The next call, e.g. "DL1ABC", "K5XY/P", "EA/G4ABC".
  std::string next();
  // The country of the last call drawn (its home country for "DL/W1AW").
  const CallCountry& lastCountry() const { return *countries_[last_]; }

  // Every country the generator draws from, in its table's order.
  static const std::vector<CallCountry>& countries();
  // The country whose prefix starts `homeCall` (the longest that fits,
  // followed by a digit); nullopt for none. "DL/W1AW" is taken as W1AW.
  static std::optional<std::size_t> countryOf(std::string_view call);

 private:
  std::string homeCall(std::size_t country);

  std::mt19937 engine_;
  std::string letters_;
  std::string digits_;
  bool slash_ = false;     // '/' allowed
  bool portable_ = false;  // '/' and 'P' allowed
  bool mobile_ = false;    // '/' and 'M' allowed
  // The countries left by the characters allowed, with their prefixes that
  // can be made of them.
  std::vector<const CallCountry*> countries_;
  std::vector<std::vector<std::string>> prefixes_;
  std::discrete_distribution<std::size_t> pick_;
  std::size_t last_ = 0;
};

}  // namespace cwsuite::practice
