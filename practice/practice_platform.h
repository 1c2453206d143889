// The devices a practice run works with, and thin wrappers that make every
// platform operation (print, locate, colour, tone request, key poll) a step
// boundary, where the live-control routines run. Program thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keying_line.h"
#include "platform/time_of_day.h"
#include "platform/tone_sound.h"

namespace practice {

// Borrowed by the engine for one run; every device must outlive it.
struct PracticeDevices {
  core::Clock& clock;
  core::Screen& screen;
  core::Keyboard& keyboard;
  core::ToneSound& sound;
  core::FileSystem& files;
  core::TimeOfDay& timeOfDay;
  bool inputRedirected = false;
  bool outputRedirected = false;
  // The key line, for the edition that keys one; null when there is none.
  // The engine only reads it (start-up step 3); the sound keys it.
  core::KeyingLine* keyingLine = nullptr;
  // Released at once when Ctrl-Break ends the run; may be null.
  core::KeyLineScheduler* keyLineScheduler = nullptr;
};

// The screen operations of the engine, each one a step boundary first.
// screen and keyboard must outlive this object.
class PracticeConsole {
 public:
  PracticeConsole(core::Screen& screen, core::Keyboard& keyboard)
      : screen_(screen), keyboard_(keyboard) {}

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

 private:
  core::Screen& screen_;
  core::Keyboard& keyboard_;
};

// A ToneSound whose requests are step boundaries. inner and keyboard must
// outlive this object.
class SteppedSound final : public core::ToneSound {
 public:
  SteppedSound(core::ToneSound& inner, core::Keyboard& keyboard)
      : inner_(inner), keyboard_(keyboard) {}
  void request(int hertz, core::Ticks duration, bool keyed = false) override;
  void drain() override { inner_.drain(); }

 private:
  core::ToneSound& inner_;
  core::Keyboard& keyboard_;
};

}  // namespace practice
