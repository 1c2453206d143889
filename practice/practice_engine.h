// The practice engine shared by both practice programs, fed with the data of
// one Edition: it puts the parts together (set-up dialogue, live controls,
// practice loop, response drill, break handler) and runs the start-up in
// order. One engine per run, owned by the program's main and driven from the
// program's thread only.
#pragma once

#include "core/morse/morse_sender.h"
#include "practice/break_handler.h"
#include "practice/edition.h"
#include "practice/live_controls.h"
#include "practice/practice_loop.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/response_drill.h"
#include "practice/run_options.h"
#include "practice/setup_dialogue.h"

namespace cwsuite::practice {

class PracticeEngine {
 public:
  // edition and devices must outlive the engine.
  // history: the statistics kept from earlier runs.
  PracticeEngine(const Edition& edition, PracticeDevices& devices,
                 RunOptions options = {}, Statistics history = {});
  PracticeEngine(const PracticeEngine&) = delete;
  PracticeEngine& operator=(const PracticeEngine&) = delete;

  // The whole run, from the start-up to its end; returns the exit status:
  // 0 at the end of the practice file, on Ctrl-Break and at the end of a
  // redirected input; 1 after a run-time report (a file that cannot be read).
  int run();

  // What the parts hold, for a look after the run.
  const PracticeSettings& settings() const { return settings_; }
  const LiveControls& controls() const { return controls_; }
  const PracticeLoop& loop() const { return loop_; }
  const ResponseDrill& drill() const { return drill_; }
  const PracticeRecord& record() const { return record_; }

 private:
  int startUpAndPractise();
  // The speed test in place of the set-up and the practice loop.
  int speedTest();
  // The characters of the Koch lesson asked for; "" without --koch.
  std::string lessonCharacters() const;

  const Edition& edition_;
  PracticeDevices& devices_;
  RunOptions options_;
  PracticeConsole console_;
  SteppedSound sound_;
  BreakHandler breaks_;
  PracticeSettings settings_;
  LiveControls controls_;
  cwsuite::MorseSender sender_;
  ResponseDrill drill_;
  PracticeRecord record_;
  PracticeLoop loop_;
};

// Runs one practice program with the given edition; returns the exit status.
// `record`, when given, receives what the drills left.
int runPractice(const Edition& edition, PracticeDevices& devices,
                const RunOptions& options = {}, Statistics history = {},
                PracticeRecord* record = nullptr);

}  // namespace cwsuite::practice
