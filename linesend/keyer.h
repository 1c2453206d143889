// The line keyer: start-up and banner, the key loop, the Escape commands, and
// the sending engine that keys the line and the side tone in delay steps
// counted against absolute deadlines. Program thread only; every reference
// passed in must outlive the Keyer.
#pragma once

#include <array>

#include "core/morse/alphabet.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_timing.h"
#include "platform/clock.h"
#include "platform/keying_line.h"
#include "platform/tone_sound.h"

namespace linesend {

inline constexpr int kSideToneHertz = 600;
// Each side-tone request's length, an upper bound: key-up always stops it.
inline constexpr core::Ticks kSideToneTicks{250};
// 0.5 ms makes a dot 1.2 s divided by the rate, the standard length.
inline constexpr core::Nanos kDefaultStep = std::chrono::microseconds(500);
inline constexpr std::array<int, 5> kParisRows = {15, 0, 17, 8, 18};

class Keyer {
 public:
  enum class End { kEndCommand, kBreak, kInputEnded };

  // REQUIRES: step > 0.
  Keyer(const core::MorseAlphabet& alphabet, core::KeyingLine& line,
        core::ToneSound& sound, core::Clock& clock, KeyerConsole& console,
        core::Nanos step = kDefaultStep);

  // Start-up, then the key loop until the end command, Ctrl-Break or the end
  // of the input. On every way out, a thrown one included, the key line is
  // released and the side tone stopped. Throws core::TerminateRequested.
  End runKeyer();

  // The steps of the program, open for tests.
  void startUp();
  // Waits n delay steps from the previous deadline (or from now, after the
  // keyer waited for the operator), taking keys in meanwhile. n < 1: none.
  void delaySteps(float n);
  void keyDot();
  void keyDash();
  void keyCharacter(int row);
  void keyWordGap();
  void runParisTest();
  // False when the end command was given (its report is written).
  bool commandDialog();
  void weightingDialog();

  KeyerTiming& timing() { return timing_; }
  const core::KeyLineValues& lineValues() const { return values_; }

 private:
  // After a wait for the operator the step count starts from now.
  void restartCountIfIdle();
  void keyElement(float markSteps);
  void silenceSideTone();
  void release();

  const core::MorseAlphabet& alphabet_;
  core::KeyingLine& line_;
  core::ToneSound& sound_;
  core::Clock& clock_;
  KeyerConsole& console_;
  core::Nanos step_;
  KeyerTiming timing_;
  core::KeyLineValues values_;
  core::TimePoint deadline_{};
  bool lineDown_ = false;
  bool toneOn_ = false;
};

}  // namespace linesend
