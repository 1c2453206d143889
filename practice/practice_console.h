// The screen and keyboard as the engine's parts use them: every console
// operation (print, locate, colour, key poll or wait, line input) is a step
// boundary, where the live-control routines run. Program thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "platform/clock.h"

namespace cwsuite::practice {

// The screen and keyboard as the engine's parts use them, each operation a
// step boundary first unless it says otherwise.
// screen, keyboard and clock must outlive this object.
class PracticeConsole {
 public:
  PracticeConsole(cwsuite::Screen& screen, cwsuite::Keyboard& keyboard,
                  cwsuite::Clock& clock)
      : screen_(screen), keyboard_(keyboard), clock_(clock) {}

  void stepBoundary() { keyboard_.stepBoundary(); }
  void clear();
  void hideKeyLabels();
  void locate(int row, int column);
  void setColor(int foreground, int background);
  void write(std::string_view text);
  void writeLine(std::string_view text);
  // The cursor position; a query, not a step of its own.
  int row() const { return screen_.row(); }
  int column() const { return screen_.column(); }
  // The key reader: "" when no key waits.
  cwsuite::PcKey poll();
  // Polls until a key comes, serving the live controls between polls.
  // Throws cwsuite::InputEnded when the input ends first.
  cwsuite::PcKey pollUntilKey();
  // Waits for a key without echo.
  cwsuite::PcKey waitKey();
  // The set-up's line questions, through the line input.
  std::string readText(std::string_view prompt);
  float readNumber(std::string_view prompt);
  // The same questions with the answer given: written as if typed.
  std::string answerText(std::string_view prompt, std::string_view typed);
  float answerNumber(std::string_view prompt, std::string_view typed);

  // Not step boundaries of their own:
  cwsuite::TimePoint now() const { return clock_.now(); }
  // Waits `duration`, taking key presses in (Ctrl-Break ends the wait).
  void waitFor(std::chrono::nanoseconds duration);
  void discardTypeAhead() { keyboard_.discardTypeAhead(); }
  bool inputEnded() const { return keyboard_.inputEnded(); }
  // Binds a live-control routine to a key (after a step boundary); see
  // cwsuite::Keyboard::armTrap for everyPress.
  void armTrap(const cwsuite::PcKey& key, std::function<void()> routine,
               bool everyPress = false);
  // While the returned object lives, other live-control routines may run
  // inside the one that made it (the pause).
  cwsuite::Keyboard::AllowNestedTraps allowNestedTraps() {
    return cwsuite::Keyboard::AllowNestedTraps(keyboard_);
  }

 private:
  cwsuite::Screen& screen_;
  cwsuite::Keyboard& keyboard_;
  cwsuite::Clock& clock_;
};

}  // namespace cwsuite::practice
