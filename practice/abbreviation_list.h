// The abbreviations, Q codes and prosigns heard in CW contacts, for copying
// practice. A prosign is written in angle brackets ("<AR>") and sent as one
// character. Constant data; any thread.
#pragma once

#include <span>
#include <string_view>

namespace cwsuite::practice {

std::span<const std::string_view> cwAbbreviations();

}  // namespace cwsuite::practice
