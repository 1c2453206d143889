/*
 * Cuts text at each separator by shrinking a view from the front, copying no characters.
 */
#include "core/system/split_fields.h"

namespace cwsuite {

std::vector<std::string_view> splitFields(std::string_view text,
                                          char separator) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t at = text.find(separator);
    // With no separator left this takes the whole rest, so "a," ends with an empty field.
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

}  // namespace cwsuite
