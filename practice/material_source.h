// A source of practice material: items to copy (a callsign, a word, a whole
// QSO), drawn one after another. Items are upper case, their words parted by
// single spaces, a prosign written in angle brackets ("<AR>"). Owned by the
// run that draws from it; program thread only.
#pragma once

#include <string>

namespace cwsuite::practice {

class MaterialSource {
 public:
  virtual ~MaterialSource() = default;
  virtual std::string nextItem() = 0;
  // Each item starts a line of its own and ends it (a QSO), rather than
  // running on after the one before.
  virtual bool ownLines() const { return false; }
};

// Whether every character of `item` is in `characters` (upper case); any
// item for "". A prosign is made of none: it sounds as a character of its
// own.
bool madeOfCharacters(std::string_view item, std::string_view characters);

}  // namespace cwsuite::practice
