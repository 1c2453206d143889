/*
 * Checks a code table once, at construction, then answers lookups by scanning the marks and
 * computing the rows of letters and digits. A table that breaks the order this arithmetic relies
 * on is refused with std::invalid_argument before anything is copied. The rows are copied into
 * strings of the object's own, so the caller's arrays need not outlive it.
 */
#include "core/morse/morse_alphabet.h"

#include <stdexcept>
#include <unordered_set>

namespace cwsuite {
namespace {

constexpr unsigned char kSpace = ' ';
constexpr unsigned char kCarriageReturn = 13;
constexpr int kFirstDigitRow = 26;

bool isCode(std::string_view code) {
  return !code.empty() &&
         code.find_first_not_of(".-") == std::string_view::npos;
}

// The lookup computes the rows of letters and digits instead of searching
// for them, so a table whose first 36 rows are not A..Z, 0..9 would send the
// wrong code; refuse it when it is built.
void checkRows(std::span<const std::string_view> codes,
               std::span<const std::string_view> characters) {
  if (codes.size() != characters.size()) {
    throw std::invalid_argument(
        "alphabet: codes and characters differ in length");
  }
  if (codes.size() < static_cast<std::size_t>(MorseAlphabet::kFirstMarkRow)) {
    throw std::invalid_argument("alphabet: fewer than 36 rows");
  }
  std::unordered_set<std::string_view> seen;
  for (std::size_t row = 0; row < codes.size(); ++row) {
    const std::string_view c = characters[row];
    if (!isCode(codes[row])) {
      throw std::invalid_argument("alphabet: row " + std::to_string(row) +
                                  " has a bad code");
    }
    // The length is tested first, so only single characters enter the set; insert reports false in
    // second for a repeat.
    if (c.size() != 1 || !seen.insert(c).second) {
      throw std::invalid_argument("alphabet: row " + std::to_string(row) +
                                  " is not one new character");
    }
    const int r = static_cast<int>(row);
    // Row 3 must hold 'D' and row 28 the digit '2' (28 - 26). From row 36 on the expected
    // character is the row's own, so marks may come in whatever order.
    const char expected = r < kFirstDigitRow ? static_cast<char>('A' + r)
                          : r < MorseAlphabet::kFirstMarkRow
                              ? static_cast<char>('0' + r - kFirstDigitRow)
                              : c[0];
    if (c[0] != expected) {
      throw std::invalid_argument("alphabet: row " + std::to_string(row) +
                                  " is out of order");
    }
  }
}

}  // namespace

bool isLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isDigitCharacter(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char toUpperLetter(unsigned char c) {
  // ASCII letters of the two cases lie 32 apart: 'a' (97) becomes 'A' (65). Other values are
  // shifted too, hence the precondition.
  return static_cast<unsigned char>(c - 32);
}

MorseAlphabet::MorseAlphabet(std::span<const std::string_view> codes,
                             std::span<const std::string_view> characters) {
  checkRows(codes, characters);
  size_ = static_cast<int>(codes.size());
  codes_.resize(codes.size());
  characters_.resize(characters.size());
  for (int row = 0; row < size_; ++row) codes_[row] = codes[row];
  for (int row = 0; row < size_; ++row) characters_[row] = characters[row];
}

Lookup MorseAlphabet::lookupCharacter(unsigned char c) const {
  if (c == kSpace || c == kCarriageReturn)
    return {Lookup::Kind::kWordGap, 0, c};
  // The marks are tested one by one in row order, before any folding.
  for (int row = kFirstMarkRow; row < size_; ++row) {
    // The cast matters above 127: where char is signed, such a mark would be negative and never
    // equal c.
    if (static_cast<unsigned char>(characters_[row][0]) == c)
      return {Lookup::Kind::kRow, row, c};
  }
  // 'q' becomes 'Q' and gives row 16; the echo is the folded letter, not the one passed in.
  if (isLowerLetter(c)) c = toUpperLetter(c);
  if (isUpperLetter(c)) return {Lookup::Kind::kRow, c - 'A', c};
  // '7' gives row 33, that is 7 + 26.
  if (isDigitCharacter(c))
    return {Lookup::Kind::kRow, c - '0' + kFirstDigitRow, c};
  return {};
}

}  // namespace cwsuite
