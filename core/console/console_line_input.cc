/*
 * Asks a question on the text screen and repeats it until the typed line parses as one text field
 * or a number. The public calls lead to two private loops, which differ in the parser and share
 * readLine() and refuse(). readLine() feeds keys to a LineEditor, whose output comes back through
 * echo() and eraseLast(); these share echoStarts_, the start cell of each echoed piece. Every
 * change to the screen follows a keyboard_.stepBoundary() of its own, an order new code here
 * should keep.
 */
#include "core/console/console_line_input.h"

#include <algorithm>

#include "core/console/line_editor.h"

namespace cwsuite {
namespace {

// Numbers the cells from 0, row after row, for rows and columns counted from 1: row 2, column 1
// gives kColumns. Distances across a line wrap become plain differences.
int linearPosition(int row, int column) {
  return (row - 1) * Screen::kColumns + (column - 1);
}

}  // namespace

ConsoleLineInput::ConsoleLineInput(Screen& screen, Keyboard& keyboard,
                                   LineInputTexts texts)
    : screen_(screen), keyboard_(keyboard), texts_(std::move(texts)) {}

std::string ConsoleLineInput::readText(std::string_view prompt) {
  return readText(prompt, std::nullopt);
}

float ConsoleLineInput::readNumber(std::string_view prompt) {
  return readNumber(prompt, std::nullopt);
}

std::string ConsoleLineInput::answerText(std::string_view prompt,
                                         std::string_view typed) {
  return readText(prompt, typed);
}

float ConsoleLineInput::answerNumber(std::string_view prompt,
                                     std::string_view typed) {
  return readNumber(prompt, typed);
}

std::string ConsoleLineInput::readText(std::string_view prompt,
                                       std::optional<std::string_view> typed) {
  for (;;) {
    if (auto field = parseTextField(readLine(prompt, typed))) return *field;
    // A prepared answer is tried once; kept, it would be refused again without end.
    typed.reset();
    refuse();
  }
}

float ConsoleLineInput::readNumber(std::string_view prompt,
                                   std::optional<std::string_view> typed) {
  for (;;) {
    const NumberField field = parseNumberField(readLine(prompt, typed));
    typed.reset();
    if (field.status == NumberField::Status::kOk) return field.value;
    // An overflow writes two lines, this text and then the usual refusal.
    if (field.status == NumberField::Status::kOverflow) {
      keyboard_.stepBoundary();
      screen_.writeLine(texts_.overflow);
    }
    refuse();
  }
}

void ConsoleLineInput::refuse() {
  keyboard_.stepBoundary();
  screen_.writeLine(texts_.redo);
}

std::string ConsoleLineInput::readLine(
    std::string_view prompt, const std::optional<std::string_view>& typed) {
  keyboard_.stepBoundary();
  screen_.write(prompt.empty() ? std::string_view(texts_.emptyPrompt) : prompt);
  // Otherwise Backspace could reach back into an earlier answer.
  echoStarts_.clear();
  LineEditor editor([this](std::string_view text) {
    // The editor's erase sequence steps back one cell, too little for a tab, so eraseLast() does
    // the work instead.
    if (text == "\b \b") {
      eraseLast();
    } else {
      echo(text);
    }
  });
  // The answer given beforehand goes through the editor key by key, as typed.
  std::size_t given = 0;
  // Without `typed`, keys come from the keyboard. With it, "5" yields the key 5 and then Enter,
  // and an empty string yields Enter at once.
  const auto nextKey = [&]() -> PcKey {
    if (!typed) return keyboard_.waitKey();
    if (given < typed->size()) return PcKey(1, (*typed)[given++]);
    return PcKey("\r");
  };
  for (;;) {
    const PcKey key = nextKey();
    if (auto line = editor.feed(key)) {
      keyboard_.stepBoundary();
      screen_.writeLine("");
      return *line;
    }
  }
}

void ConsoleLineInput::echo(std::string_view text) {
  keyboard_.stepBoundary();
  const int row = screen_.row();
  const int column = screen_.column();
  const int before = linearPosition(row, column);
  // A tab runs to the next multiple of 8 columns: from column 6 it is 3 wide and ends at column 9.
  const int width =
      text == "\t" ? 8 - (column - 1) % 8 : static_cast<int>(text.size());
  screen_.write(text);
  // A write that ran past the bottom scrolled the screen: what was typed
  // before moved up with it.
  const int after = linearPosition(screen_.row(), screen_.column());
  // Each row scrolled leaves the cursor kColumns short of before + width, so the quotient is the
  // number of rows.
  const int scrolled = (before + width - after) / Screen::kColumns;
  if (scrolled > 0) {
    for (auto& start : echoStarts_) start.first -= scrolled;
  }
  // The row was read before the write, so this start needs the same shift as the older ones.
  echoStarts_.emplace_back(row - std::max(scrolled, 0), column);
}

void ConsoleLineInput::eraseLast() {
  if (echoStarts_.empty()) return;
  auto [row, column] = echoStarts_.back();
  echoStarts_.pop_back();
  // The start has scrolled off the top, so only what is still visible gets blanked, from the top
  // left corner.
  if (row < 1) {
    row = 1;
    column = 1;
  }
  const int blanks = linearPosition(screen_.row(), screen_.column()) -
                     linearPosition(row, column);
  keyboard_.stepBoundary();
  screen_.locate(row, column);
  if (blanks > 0) {
    keyboard_.stepBoundary();
    screen_.write(std::string(static_cast<std::size_t>(blanks), ' '));
    keyboard_.stepBoundary();
    // Writing the blanks moved the cursor on; the next character belongs where the erased one
    // began.
    screen_.locate(row, column);
  }
}

}  // namespace cwsuite
