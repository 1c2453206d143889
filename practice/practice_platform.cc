#include "practice/practice_platform.h"

#include <chrono>

namespace practice {

namespace {
// How long pollUntilKey sleeps between two polls while no key waits; keys
// typed meanwhile are taken in by the wait itself.
constexpr std::chrono::milliseconds kIdlePoll{10};
}  // namespace

void PracticeConsole::clear() {
  stepBoundary();
  screen_.clear();
}

void PracticeConsole::hideKeyLabels() {
  stepBoundary();
  screen_.hideKeyLabels();
}

// Another boundary comes before the next write, so a routine that moves the cursor must put it
// back, or the text lands elsewhere.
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

core::PcKey PracticeConsole::poll() {
  stepBoundary();
  return keyboard_.poll();
}

core::PcKey PracticeConsole::pollUntilKey() {
  for (;;) {
    core::PcKey key = poll();
    if (!key.empty()) return key;
    // A redirected input at its end can never give the key.
    if (keyboard_.inputEnded()) throw core::InputEnded{};
    keyboard_.waitUntil(clock_.now() + kIdlePoll);
  }
}

// Pitch and length arrive by value, so a routine run at this boundary changes later requests, not
// this one.
void SteppedSound::request(int hertz, core::Ticks duration, bool keyed) {
  keyboard_.stepBoundary();
  inner_.request(hertz, duration, keyed);
}

}  // namespace practice
