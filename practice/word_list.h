// Common English words by frequency, for copying practice: the list and its
// first N. Constant data; any thread.
#pragma once

#include <span>
#include <string_view>

namespace cwsuite::practice {

inline constexpr int kCommonWordCount = 500;

// The `count` commonest words (at most kCommonWordCount), commonest first,
// in lower case.
std::span<const std::string_view> commonWords(int count = kCommonWordCount);

}  // namespace cwsuite::practice
