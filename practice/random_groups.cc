/*
 * Draws random characters set out in groups and lines. nextGroupCharacter() calls draw only when a
 * character is due, so separators use up no random number.
 */
#include "practice/random_groups.h"

#include <bit>
#include <cmath>

namespace cwsuite::practice {

namespace {
constexpr std::uint64_t kMultiplier = 16598013;
constexpr std::uint64_t kIncrement = 12820163;
constexpr std::uint32_t kStateMask = (1u << 24) - 1;
constexpr float kStateRange = 16777216.0f;  // 2^24
}  // namespace

// Steps a 24-bit linear congruential generator: state 0 becomes 12820163, about 0.764. A float
// holds 24 bits exactly, so the result stays below 1.
float randomFraction(std::uint32_t& state) {
  // The product needs more than 32 bits; 64 keep it exact.
  state = static_cast<std::uint32_t>((state * kMultiplier + kIncrement) &
                                     kStateMask);
  return static_cast<float>(state) / kStateRange;
}

// The old state's low byte survives, so the same seed repeats a sequence only from an equal low
// byte.
void seedRandom(std::uint32_t& state, double seed) {
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  const auto top = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  const auto next = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  state = (((top ^ next) << 8) | (state & 0xFF)) & kStateMask;
}

// With 5 rows, 0.625 gives 2.5 and so row 2. The first and last rows come up half as often as the
// others.
int randomRow(float fraction, int alphabetSize) {
  const float r = fraction * static_cast<float>(alphabetSize - 1);
  // nearbyint rounds in the default mode: to nearest, halfway to even.
  return static_cast<int>(std::nearbyint(r));
}

char nextGroupCharacter(RandomGroups& state,
                        const std::function<char()>& draw) {
  // The group check comes first, so a line's last group gets its space before the carriage return.
  if (state.groupCharacterCount == kGroupLength) {
    state.groupCharacterCount = 0;
    state.groupCount += 1;
    return ' ';
  }
  if (state.groupCount == kGroupsPerLine) {
    state.groupCount = 0;
    state.groupCharacterCount = 0;
    return '\r';
  }
  state.groupCharacterCount += 1;
  return draw();
}

char nextRandomCharacter(RandomGroups& state,
                         const cwsuite::MorseAlphabet& alphabet) {
  return nextGroupCharacter(state, [&] {
    const int row =
        randomRow(randomFraction(state.randomState), alphabet.size());
    return alphabet.character(row).at(0);
  });
}

}  // namespace cwsuite::practice
