/*
 * Turns the option's text into a KeyLineChoice: the word none is tried first, then four prefixes,
 * and text that matches nothing throws UsageError.
 */
#include "core/keyline/key_line_option.h"

#include <array>
#include <utility>

#include "core/system/errors.h"

namespace cwsuite {

std::string_view lineRoleName(LineRole role) {
  return role == LineRole::kPtt ? "PTT line" : "key line";
}

KeyLineChoice defaultKeyLineChoice() { return {}; }

KeyLineChoice parseKeyLineOption(std::string_view value,
                                 std::string_view option) {
  const std::string given = std::string(option) + "=" + std::string(value);
  using Kind = KeyLineChoice::Kind;
  if (value == "none") return {Kind::kNone, "", true};
  static constexpr std::array<std::pair<std::string_view, Kind>, 4> kPrefixes =
      {{
          {"break:", Kind::kBreak},
          {"dtr:", Kind::kDtr},
          {"rts:", Kind::kRts},
          {"trace:", Kind::kTrace},
      }};
  // The match is case-sensitive. "dtr:/dev/ttyS1" gives kDtr with the path "/dev/ttyS1"; a bare
  // "dtr:" throws here and never reaches the unknown key line message.
  for (const auto& [prefix, kind] : kPrefixes) {
    if (value.starts_with(prefix)) {
      const std::string_view path = value.substr(prefix.size());
      if (path.empty()) {
        throw UsageError(given + " needs a path after '" + std::string(prefix) +
                         "'");
      }
      // Only kind, path and named are set; inverted and role keep their defaults, false and
      // kKeyLine.
      return {kind, std::string(path), true};
    }
  }
  throw UsageError(given +
                   ": unknown key line (use break:PATH, dtr:PATH, rts:PATH, "
                   "trace:PATH or none)");
}

}  // namespace cwsuite
