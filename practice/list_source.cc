/*
 * Filters a list down to the items made of permitted characters, then draws from what is left.
 * Both constructors run keep over every item and then check, which throws on an empty result, so
 * nextItem can rely on at least one item.
 */
#include "practice/list_source.h"

#include <cstdint>

#include "core/system/errors.h"

namespace cwsuite::practice {

bool madeOfCharacters(std::string_view item, std::string_view characters) {
  // No characters given means no restriction, not that nothing is allowed.
  if (characters.empty()) return true;
  // A prosign sounds as a character of its own, which no lesson holds.
  for (char c : item)
    if (characters.find(c) == std::string_view::npos) return false;
  return true;
}

namespace {
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}
}  // namespace

ListSource::ListSource(std::span<const std::string_view> items,
                       std::uint32_t seed, std::string_view characters,
                       std::string_view what)
    : engine_(seed) {
  for (std::string_view item : items) keep(item, characters);
  check(characters, what);
}

ListSource::ListSource(const std::vector<std::string>& items,
                       std::uint32_t seed, std::string_view characters,
                       std::string_view what)
    : engine_(seed) {
  for (const std::string& item : items) keep(item, characters);
  check(characters, what);
}

void ListSource::keep(std::string_view item, std::string_view characters) {
  std::string u = upper(item);
  // Tested after capitalising, so the permitted characters must be capitals: "the" passes with
  // "EHT" but not with "eht".
  if (madeOfCharacters(u, characters)) items_.push_back(std::move(u));
}

void ListSource::check(std::string_view characters,
                       std::string_view what) const {
  if (!items_.empty()) return;
  if (characters.empty())
    throw cwsuite::UsageError(std::string(what) + " holds nothing to practise");
  throw cwsuite::UsageError("none of " + std::string(what) +
                         " is made of only the characters " +
                         std::string(characters));
}

std::string ListSource::nextItem() {
  // A lone item has to repeat; without this return, a set last_ would make the range below 1 - 2,
  // which wraps.
  if (items_.size() == 1) return items_.front();
  // One fewer to draw from, the last item passed over: no repeat running.
  std::size_t i = std::uniform_int_distribution<std::size_t>(
      0, items_.size() - (last_ == SIZE_MAX ? 1 : 2))(engine_);
  // Indices from the last item on move up by one to close the gap: with four items and last_ = 1,
  // a draw of 0, 1 or 2 becomes 0, 2 or 3.
  if (last_ != SIZE_MAX && i >= last_) ++i;
  last_ = i;
  return items_[i];
}

}  // namespace cwsuite::practice
