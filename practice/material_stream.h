// Practice material as the loop sends it: the items of a MaterialSource cut
// into characters, the gaps between words (a space, or a line end where the
// next word would not fit the 80-column line) and prosigns whole. Owns its
// source; program thread only.
#pragma once

#include <memory>
#include <string>

#include "core/morse/morse_alphabet.h"
#include "practice/material_source.h"

namespace cwsuite::practice {

// One step of the material: a character to look up (also ' ' and '\r'), or
// a prosign with the code of its letters run together.
struct MaterialUnit {
  std::string text;  // "A", " ", "\r" or "<AR>"
  std::string code;  // a prosign's code; empty otherwise
  bool prosign() const { return !code.empty(); }
};

class MaterialStream {
 public:
  // alphabet must outlive this object.
  MaterialStream(std::unique_ptr<MaterialSource> source,
                 const cwsuite::MorseAlphabet& alphabet);

  MaterialUnit next();
  // An item has just been given whole, and the gap after it not yet: where a
  // run that counts items or minutes may end.
  bool atItemEnd() const { return atItemEnd_; }
  int itemsGiven() const { return itemsGiven_; }

 private:
  // The next unit of the current item, from pos_ on.
  MaterialUnit unitAt();
  // How many columns the word that starts at pos_ takes.
  int wordWidth() const;
  std::string codeOf(const std::string& letters) const;

  std::unique_ptr<MaterialSource> source_;
  const cwsuite::MorseAlphabet& alphabet_;
  std::string item_;
  std::size_t pos_ = 0;
  bool started_ = false;
  bool atItemEnd_ = false;
  int itemsGiven_ = 0;
  int column_ = 0;
};

}  // namespace cwsuite::practice
