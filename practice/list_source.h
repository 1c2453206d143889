// Material drawn at random from a list (common words, abbreviations, the
// calls of a super-check-partial file), never the same item twice running.
// Owns its random engine and its copy of the list; program thread only.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "practice/material_source.h"

namespace cwsuite::practice {

class ListSource final : public MaterialSource {
 public:
  // characters: the only characters an item may hold (see
  // madeOfCharacters); items with others are left out. Throws
  // cwsuite::UsageError naming `what` when no item is left.
  ListSource(std::span<const std::string_view> items, std::uint32_t seed,
             std::string_view characters, std::string_view what);
  ListSource(const std::vector<std::string>& items, std::uint32_t seed,
             std::string_view characters, std::string_view what);

  std::string nextItem() override;
  // The items drawn from, in upper case.
  const std::vector<std::string>& items() const { return items_; }

 private:
  void keep(std::string_view item, std::string_view characters);
  void check(std::string_view characters, std::string_view what) const;

  std::mt19937 engine_;
  std::vector<std::string> items_;
  std::size_t last_ = SIZE_MAX;
};

}  // namespace cwsuite::practice
