/*
 * Passes screen and keyboard work on to the borrowed devices, with a step boundary first so that
 * pending live-control routines finish before the caller's own action starts. The line questions
 * build a fresh ConsoleLineInput over the same screen and keyboard for each call. In this code
 * waitFor alone goes straight to the keyboard.
 */
#include "practice/practice_console.h"

#include "core/console/console_line_input.h"

namespace cwsuite::practice {

void PracticeConsole::clear() {
  stepBoundary();
  screen_.clear();
}

void PracticeConsole::hideKeyLabels() {
  stepBoundary();
  screen_.hideKeyLabels();
}

void PracticeConsole::locate(int row, int column) {
  stepBoundary();
  screen_.locate(row, column);
}

void PracticeConsole::setColor(int foreground, int background) {
  stepBoundary();
  screen_.setColor(foreground, background);
}

void PracticeConsole::write(std::string_view text) {
  stepBoundary();
  screen_.write(text);
}

void PracticeConsole::writeLine(std::string_view text) {
  stepBoundary();
  screen_.writeLine(text);
}

cwsuite::PcKey PracticeConsole::poll() {
  stepBoundary();
  return keyboard_.poll();
}

cwsuite::PcKey PracticeConsole::pollUntilKey() {
  // pollWait blocks until something arrives; a trapped key gives "" so
  // that its routine runs at the next step boundary.
  for (;;) {
    // The boundary sits inside the loop: after a trapped key the next pass runs its routine at
    // once, instead of leaving it to some later console call.
    stepBoundary();
    cwsuite::PcKey key = keyboard_.pollWait();
    if (!key.empty()) return key;
  }
}

cwsuite::PcKey PracticeConsole::waitKey() {
  stepBoundary();
  return keyboard_.waitKey();
}

std::string PracticeConsole::readText(std::string_view prompt) {
  stepBoundary();
  // Gets the screen and keyboard themselves, not this object, so this class adds no step boundary
  // while the line is typed.
  cwsuite::ConsoleLineInput input(screen_, keyboard_);
  return input.readText(prompt);
}

float PracticeConsole::readNumber(std::string_view prompt) {
  stepBoundary();
  cwsuite::ConsoleLineInput input(screen_, keyboard_);
  return input.readNumber(prompt);
}

std::string PracticeConsole::answerText(std::string_view prompt,
                                        std::string_view typed) {
  stepBoundary();
  cwsuite::ConsoleLineInput input(screen_, keyboard_);
  return input.answerText(prompt, typed);
}

float PracticeConsole::answerNumber(std::string_view prompt,
                                    std::string_view typed) {
  stepBoundary();
  cwsuite::ConsoleLineInput input(screen_, keyboard_);
  return input.answerNumber(prompt, typed);
}

void PracticeConsole::waitFor(std::chrono::nanoseconds duration) {
  // The duration becomes a fixed end time on the same clock that now() reads.
  keyboard_.waitUntil(clock_.now() + duration);
}

void PracticeConsole::armTrap(const cwsuite::PcKey& key,
                              std::function<void()> routine, bool everyPress) {
  stepBoundary();
  keyboard_.armTrap(key, std::move(routine), everyPress);
}

}  // namespace cwsuite::practice
