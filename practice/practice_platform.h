// The devices a practice run works with, and the two step-bounded handles the
// engine's parts are given: every console operation (print, locate, colour,
// key poll or wait, line input) and every tone request is a step boundary,
// where the live-control routines run. Only the break handler holds the raw
// devices. Program thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/tone_sound.h"

namespace practice {

// The platform and the console model on it (the screen the terminal mirrors,
// the keyboard fed from platform.keys), borrowed by the engine for one run;
// every device must outlive it.
struct PracticeDevices : core::Platform {
  core::Screen& screen;
  core::Keyboard& keyboard;
};

// The screen and keyboard as the engine's parts use them, each operation a
// step boundary first unless it says otherwise.
// screen, keyboard and clock must outlive this object.
class PracticeConsole {
 public:
  PracticeConsole(core::Screen& screen, core::Keyboard& keyboard,
                  core::Clock& clock)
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
  core::PcKey poll();
  // Polls until a key comes, serving the live controls between polls.
  // Throws core::InputEnded when the input ends first.
  core::PcKey pollUntilKey();
  // Waits for a key without echo.
  core::PcKey waitKey();
  // The set-up's line questions, through the line input.
  std::string readText(std::string_view prompt);
  float readNumber(std::string_view prompt);
  // The same questions with the answer given: written as if typed.
  std::string answerText(std::string_view prompt, std::string_view typed);
  float answerNumber(std::string_view prompt, std::string_view typed);

  // Not step boundaries of their own:
  core::TimePoint now() const { return clock_.now(); }
  // Waits `duration`, taking key presses in (Ctrl-Break ends the wait).
  void waitFor(std::chrono::nanoseconds duration);
  void discardTypeAhead() { keyboard_.discardTypeAhead(); }
  bool inputEnded() const { return keyboard_.inputEnded(); }
  // Binds a live-control routine to a key (after a step boundary); see
  // core::Keyboard::armTrap for everyPress.
  void armTrap(const core::PcKey& key, std::function<void()> routine,
               bool everyPress = false);
  // While the returned object lives, other live-control routines may run
  // inside the one that made it (the pause).
  core::Keyboard::AllowNestedTraps allowNestedTraps() {
    return core::Keyboard::AllowNestedTraps(keyboard_);
  }

 private:
  core::Screen& screen_;
  core::Keyboard& keyboard_;
  core::Clock& clock_;
};

// A ToneSound whose requests are step boundaries. inner and keyboard must
// outlive this object.
class SteppedSound final : public core::ToneSound {
 public:
  SteppedSound(core::ToneSound& inner, core::Keyboard& keyboard)
      : inner_(inner), keyboard_(keyboard) {}
  void request(int hertz, core::Ticks duration, bool keyed = false) override;
  void drain() override { inner_.drain(); }
  core::TimePoint heardEnd() const override { return inner_.heardEnd(); }

 private:
  core::ToneSound& inner_;
  core::Keyboard& keyboard_;
};

}  // namespace practice
