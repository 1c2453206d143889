// The live controls: the arrows change pitch and speed, F9 pauses, and the
// status in the top right corner shows both. They own the pitch and the
// timing and are what a sending reads at each request. The routines run at
// step boundaries through the console's key traps. Program thread only.
#pragma once

#include <optional>

#include "core/morse/element_timing.h"
#include "core/morse/morse_sender.h"
#include "platform/key_input.h"
#include "practice/edition.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"

namespace cwsuite::practice {

// edition and console must outlive this object, which must not move once
// armed (the traps call it).
class LiveControls final : public cwsuite::SendParameters {
 public:
  // The pitch starts at `startPitch`, else at the edition's; the speed is
  // set by setSpeed. outputRedirected: a plain stream shows no status and no
  // pause notice.
  LiveControls(const Edition& edition, PracticeConsole& console,
               bool outputRedirected, std::optional<float> startPitch = {});
  LiveControls(const LiveControls&) = delete;
  LiveControls& operator=(const LiveControls&) = delete;

  // The speed as typed, how gaps are laid and the effective speed if any
  // (at most the typed speed: the speed keys keep the ratio of the two); the
  // timing is derived by computeTiming().
  void setSpeed(float wordsPerMinute,
                cwsuite::Spacing spacing = cwsuite::Spacing::kClassic,
                std::optional<float> effectiveWordsPerMinute = {});
  void computeTiming();

  // The three lines that name the controls.
  void writeLegend();
  // Binds the five routines to the arrows and F9. everyPress: each arrow
  // press counts and acts at once, also in the middle of a long gap (the
  // sound follows from its next element); F9 is served as before.
  void arm(bool everyPress = false);
  void showStatus();

  void raiseTone();
  void lowerTone();
  void speedUp();
  void slowDown();
  void pauseUntilKey();

  const cwsuite::ElementTiming& timing() const override { return timing_; }
  float toneFrequency() const override { return toneFrequency_; }
  // The key that ended the last pause; "" before any.
  const cwsuite::PcKey& pauseKey() const { return pauseKey_; }

 private:
  void changeTone(float hertz);

  const Edition& edition_;
  PracticeConsole& console_;
  bool outputRedirected_;
  // The pitch of element tones, hertz.
  float toneFrequency_;
  cwsuite::ElementTiming timing_;
  cwsuite::PcKey pauseKey_;
};

}  // namespace cwsuite::practice
