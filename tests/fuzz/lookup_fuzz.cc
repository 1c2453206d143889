// Every byte through the three programs' lookups: the result is a word gap,
// a row whose character is the echo, or a skip; nothing else and no crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cwdrill/cwdrill_alphabet.h"
#include "linesend/keyer_alphabet.h"
#include "morse/morse_alphabet.h"

namespace {

void check(const cwsuite::MorseAlphabet& alphabet, unsigned char c) {
  const cwsuite::Lookup l = alphabet.lookupCharacter(c);
  switch (l.kind) {
    case cwsuite::Lookup::Kind::kWordGap:
      if (c != ' ' && c != 13) std::abort();
      break;
    case cwsuite::Lookup::Kind::kRow:
      if (l.row < 0 || l.row >= alphabet.size()) std::abort();
      if (static_cast<unsigned char>(alphabet.character(l.row)[0]) != l.echo) std::abort();
      if (alphabet.code(l.row).empty()) std::abort();
      break;
    case cwsuite::Lookup::Kind::kSkip:
      if (c >= 128 && l.row != 0) std::abort();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    check(cwsuite::cwdrill::cwdrillAlphabet(), data[i]);
    check(cwsuite::morse::morseAlphabet(), data[i]);
    check(cwsuite::linesend::keyerAlphabet(), data[i]);
  }
  return 0;
}
