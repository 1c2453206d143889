// The speed test at the console: each item sounded once at the test's
// speed, the answer read as a line, the item shown when it was wrong, the
// speed and score moved, and a summary at the end. Program thread only.
#pragma once

#include "core/morse/morse_alphabet.h"
#include "core/morse/element_timing.h"
#include "core/morse/morse_sender.h"
#include "practice/live_controls.h"
#include "practice/material_stream.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/speed_test.h"

namespace cwsuite::practice {

// All references must outlive this object.
class SpeedTestRun {
 public:
  SpeedTestRun(PracticeConsole& console, cwsuite::ToneSound& sound,
               cwsuite::MorseSender& sender, LiveControls& controls,
               const cwsuite::MorseAlphabet& alphabet, cwsuite::Spacing spacing)
      : console_(console),
        sound_(sound),
        sender_(sender),
        controls_(controls),
        alphabet_(alphabet),
        spacing_(spacing) {}

  // Runs `test` to its end over the items of `items`; `test` holds how it
  // stands after each answer, also when Ctrl-Break ends the run inside.
  // `standing` is set to how the test stands after each answer.
  void run(SpeedTest& test, MaterialStream& items, SpeedTestResult& standing);

 private:
  // Sounds the next item and returns it as it is echoed when shown.
  std::string soundItem(MaterialStream& items);
  void setSpeed(float wordsPerMinute);

  PracticeConsole& console_;
  cwsuite::ToneSound& sound_;
  cwsuite::MorseSender& sender_;
  LiveControls& controls_;
  const cwsuite::MorseAlphabet& alphabet_;
  cwsuite::Spacing spacing_;
};

// "Right: 37 of 50   top speed: 38 wpm   score: 4210".
std::string speedTestSummary(const SpeedTestResult& result);

}  // namespace cwsuite::practice
