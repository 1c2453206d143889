// Splits a line of text into its fields, for the readers of the project's
// own text formats and of terminal sequences. Pure; any thread.
#pragma once

#include <string_view>
#include <vector>

namespace cwsuite {

// The fields of `text` between `separator`s, empty ones kept: "a,,b" gives
// "a", "", "b", and an empty text one empty field. The views point into
// `text`.
std::vector<std::string_view> splitFields(std::string_view text,
                                          char separator);

}  // namespace cwsuite
