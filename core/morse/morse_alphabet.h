// MorseAlphabet: the code table of a program and the lookup that turns one
// input character into a word gap, a row, or nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cwsuite {

bool isLowerLetter(unsigned char c);
bool isUpperLetter(unsigned char c);
bool isDigitCharacter(unsigned char c);
// REQUIRES: isLowerLetter(c).
unsigned char toUpperLetter(unsigned char c);

struct Lookup {
  enum class Kind { kWordGap, kRow, kSkip };
  Kind kind = Kind::kSkip;
  int row = 0;             // for kRow
  unsigned char echo = 0;  // for kWordGap and kRow: the character to echo
  bool operator==(const Lookup&) const = default;
};

// Rows 0..25 are the letters, 26..35 the digits, and rows from 36 on the
// program's own marks, which the lookup tests one by one in row order.
class MorseAlphabet {
 public:
  static constexpr int kFirstMarkRow = 36;

  // Built as the programs do at start-up: size first, then the codes in row
  // order, then the characters. REQUIRES: both lists have the same length,
  // at least 36; codes are non-empty strings of '.' and '-'.
  MorseAlphabet(std::span<const std::string_view> codes,
                std::span<const std::string_view> characters);

  int size() const { return size_; }
  const std::string& code(int row) const { return codes_.at(row); }
  const std::string& character(int row) const { return characters_.at(row); }

  // Space and carriage return: word gap. A mark of rows 36..size-1: its row.
  // A lower-case letter is folded; letters and digits: their computed row.
  // Anything else: skip.
  Lookup lookupCharacter(unsigned char c) const;

 private:
  int size_;
  std::vector<std::string> codes_;
  std::vector<std::string> characters_;
};

}  // namespace cwsuite
