// The random source of the practice programs: a 24-bit linear congruential
// fraction generator and the five-character groups drawn from it. Pure
// functions on the values they are given; program thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/morse/morse_alphabet.h"

namespace cwsuite::practice {

// State of the random fraction generator when the program starts.
inline constexpr std::uint32_t kRandomStartState = 327680;  // 0x050000

inline constexpr int kGroupLength = 5;
inline constexpr int kGroupsPerLine = 13;

// Where the random source stands: the generator and the place in the line.
struct RandomGroups {
  // The random fraction generator: 24 bits.
  std::uint32_t randomState = kRandomStartState;
  int groupCharacterCount = 0;
  int groupCount = 0;
};

// Advances the generator: s = (s * 16598013 + 12820163) mod 2^24, and returns
// s / 2^24, a 24-bit fraction in [0, 1).
float randomFraction(std::uint32_t& state);

// Bits 8..23 of the state become the exclusive-or of the two top 16-bit words
// of `seed` as an IEEE 754 double; bits 0..7 are kept.
void seedRandom(std::uint32_t& state, double seed);

// The row drawn for a fraction: f x (size - 1), rounded half to even.
int randomRow(float fraction, int alphabetSize);

// The next character of a group source: a character of a group (given by
// `draw`), the space after each group, or the carriage return after 13
// groups.
char nextGroupCharacter(RandomGroups& state, const std::function<char()>& draw);

// The next character of the random source: a letter of a group, the space
// after each group, or the carriage return after 13 groups.
char nextRandomCharacter(RandomGroups& state,
                         const cwsuite::MorseAlphabet& alphabet);

}  // namespace cwsuite::practice
