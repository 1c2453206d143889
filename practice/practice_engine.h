// The practice engine shared by both practice programs: start-up, set-up
// dialogue, practice loop, response drill and live controls, fed with the
// data of one Edition. One engine per run, owned by the program's main and
// driven from the program's thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/morse/sender.h"
#include "practice/edition.h"
#include "practice/practice_platform.h"
#include "practice/practice_state.h"

namespace practice {

// Exit status of a run ended by SIGTERM or SIGHUP (128 + SIGTERM).
inline constexpr int kTerminatedStatus = 143;

class PracticeEngine {
 public:
  // edition and devices must outlive the engine.
  PracticeEngine(const Edition& edition, PracticeDevices& devices);
  PracticeEngine(const PracticeEngine&) = delete;
  PracticeEngine& operator=(const PracticeEngine&) = delete;

  // The whole run, from the start-up to its end; returns the exit status:
  // 0 at the end of the practice file, on Ctrl-Break and at the end of a
  // redirected input; 1 after a run-time report (a file that cannot be read).
  int run();

  const PracticeState& state() const { return state_; }

 private:
  int startUpAndPractise();
  void practiceSetup();
  void chooseSource();
  void openPracticeFile();
  void reseedFromClock();
  void writeLegend();
  void armTraps();

  int practiceLoop();
  unsigned char nextKeyboardCharacter();
  int finishPractice();
  void writeStopReport(int line, std::string_view location);
  void responseDrill();

  void raiseTone();
  void lowerTone();
  void changeTone(float hertz);
  void speedUp();
  void slowDown();
  void showStatus();
  void pauseUntilKey();

  std::string readText(std::string_view prompt);
  float readNumber(std::string_view prompt);
  core::PcKey waitKey();
  void stopSoundAndLine();

  const Edition& edition_;
  PracticeDevices& devices_;
  PracticeConsole console_;
  SteppedSound sound_;
  PracticeState state_;
  const core::MorseAlphabet* alphabet_ = nullptr;
  std::optional<core::MorseSender> sender_;
};

// Runs one practice program with the given edition; returns the exit status.
int runPractice(const Edition& edition, PracticeDevices& devices);

}  // namespace practice
