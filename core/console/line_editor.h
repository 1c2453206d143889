// Line input with a prompt, for text and numbers: the field rules and the
// number syntax as pure functions, and an editor that echoes as keys come.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_input.h"

namespace cwsuite {

// The one field of a typed line: leading blanks and tabs dropped; a leading
// double quote takes the text up to the next one (only blanks may follow it;
// with no closing quote, up to the end); otherwise up to a comma or the end,
// trailing blanks dropped. nullopt when anything follows the field (a comma).
std::optional<std::string> parseTextField(std::string_view line);

struct NumberField {
  enum class Status { kOk, kRedo, kOverflow };
  Status status = Status::kOk;
  float value = 0;  // 0 for an empty answer
};
// A numeric field: optional sign, digits, decimal point, exponent; single
// precision; blanks around it allowed; empty is 0; kOverflow when too large
// for a float (a value too small for one is 0); kRedo for anything else.
NumberField parseNumberField(std::string_view line);

// Edits one line from PC keys: printable characters (and Tab) are echoed,
// Backspace erases the last one and echoes "\b \b", Enter ends the line;
// other keys are ignored. Pure: echo goes to a callback. Reusable after Enter.
class LineEditor {
 public:
  explicit LineEditor(std::function<void(std::string_view)> echo)
      : echo_(std::move(echo)) {}
  // Returns the finished line on Enter (the line end is the caller's to write).
  std::optional<std::string> feed(const PcKey& key);

 private:
  std::function<void(std::string_view)> echo_;
  std::string line_;
};

}  // namespace cwsuite
