// The walk over a character's elements that the practice sender and the
// keyer share: each symbol of a code ("." or "-") in order, as a dot or a
// dash. The caller times each element and the gap after the character.
// Any thread.
#pragma once

#include <string_view>

namespace cwsuite {

enum class Element { kDot, kDash };

template <typename Keying>
void forEachElement(std::string_view code, Keying&& keyElement) {
  for (const char symbol : code) {
    keyElement(symbol == '.' ? Element::kDot : Element::kDash);
  }
}

}  // namespace cwsuite
