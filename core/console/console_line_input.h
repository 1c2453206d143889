// The line input of the practice programs on the text screen: the prompt,
// the typed line echoed and edited, and the refusal and re-ask of an answer
// that does not fit. Program thread only; screen and keyboard must outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"

namespace cwsuite {

// The texts the line input writes itself.
struct LineInputTexts {
  std::string redo = "Redo from start";  // the keyer's is "?Redo from start"
  std::string overflow = "Overflow";
  std::string emptyPrompt = "? ";  // written for an empty prompt
};

class ConsoleLineInput {
 public:
  ConsoleLineInput(Screen& screen, Keyboard& keyboard,
                   LineInputTexts texts = {});

  // Writes `prompt` unchanged (or "? " when it is empty), lets the student
  // type a line, and returns its one field. A line that does not fit writes
  // the refusal on a line of its own and asks again with the same prompt.
  // Throws what the keyboard throws (BreakRequested, InputEnded, ...).
  std::string readText(std::string_view prompt);
  // The same for a number; an empty answer is 0. A number too large for a
  // float writes "Overflow" on a line of its own before the refusal.
  float readNumber(std::string_view prompt);
  // The same questions answered beforehand: `typed` is written after the
  // prompt and ended as if the student had typed it and Enter. An answer that
  // does not fit is refused and asked again from the keyboard.
  std::string answerText(std::string_view prompt, std::string_view typed);
  float answerNumber(std::string_view prompt, std::string_view typed);

 private:
  // One line after the prompt, from `typed` (and Enter) or else the keyboard;
  // the line is ended on the screen.
  std::string readLine(std::string_view prompt,
                       const std::optional<std::string_view>& typed);
  std::string readText(std::string_view prompt,
                       std::optional<std::string_view> typed);
  float readNumber(std::string_view prompt,
                   std::optional<std::string_view> typed);
  void echo(std::string_view text);
  void eraseLast();
  void refuse();

  Screen& screen_;
  Keyboard& keyboard_;
  LineInputTexts texts_;
  // Where each echoed character began, so Backspace can blank it (a tab or a
  // wrapped line included).
  std::vector<std::pair<int, int>> echoStarts_;
};

}  // namespace cwsuite
