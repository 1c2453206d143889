// The set-up's questions through the console's line input.
#include "core/console/console_line_input.h"
#include "practice/practice_engine.h"

namespace practice {

std::string PracticeEngine::readText(std::string_view prompt) {
  // Key traps due now run before the line input starts, so a pitch or speed change is not held
  // back until the question has been answered.
  console_.stepBoundary();
  core::ConsoleLineInput input(devices_.screen, devices_.keyboard);
  return input.readText(prompt);
}

float PracticeEngine::readNumber(std::string_view prompt) {
  console_.stepBoundary();
  core::ConsoleLineInput input(devices_.screen, devices_.keyboard);
  return input.readNumber(prompt);
}

}  // namespace practice
