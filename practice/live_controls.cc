// The five live-control routines and the status display. They run at step
// boundaries through the keyboard's traps.
#include <algorithm>
#include <cmath>

#include "core/console/number_format.h"
#include "platform/tone_sound.h"
#include "practice/practice_engine.h"

namespace practice {

namespace {
constexpr float kPitchStep = 1.104f;
constexpr float kSpeedStep = 1;
// The arrows keep the pitch where the tone operation sounds it: a tone at the
// silence frequency or outside the range would go quiet.
constexpr int kLowestPitch = core::kLowestToneHertz;
constexpr int kHighestPitch = core::kSilenceHertz - 1;
constexpr float kSlowestSpeed = 1;

// A saved cursor coordinate back to a screen position.
int savedPosition(float value, int highest) {
  return std::clamp(static_cast<int>(std::nearbyint(value)), 1, highest);
}
}  // namespace

void PracticeEngine::raiseTone() {
  changeTone(state_.toneFrequency * kPitchStep);
}

void PracticeEngine::lowerTone() {
  changeTone(state_.toneFrequency / kPitchStep);
}

void PracticeEngine::changeTone(float hertz) {
  const int whole = core::roundHertz(hertz);
  if (whole < kLowestPitch || whole > kHighestPitch) return;
  state_.toneFrequency = hertz;
  showStatus();
}

void PracticeEngine::speedUp() {
  state_.timing.wordsPerMinute = state_.timing.wordsPerMinute + kSpeedStep;
  core::computeTiming(state_.timing);
  showStatus();
}

void PracticeEngine::slowDown() {
  const float slower = state_.timing.wordsPerMinute - kSpeedStep;
  if (slower < kSlowestSpeed) return;
  state_.timing.wordsPerMinute = slower;
  core::computeTiming(state_.timing);
  showStatus();
}

void PracticeEngine::showStatus() {
  // A plain stream has no fixed places: the status is a screen's only.
  if (devices_.outputRedirected) return;
  state_.statusColumn = static_cast<float>(console_.column());
  state_.statusRow = static_cast<float>(console_.row());
  console_.locate(1, 64);
  console_.write("wpm: ");
  console_.write(core::formatNumber(state_.timing.wordsPerMinute));
  console_.writeLine("");
  console_.locate(2, 63);
  console_.write("freq: ");
  console_.write(core::formatNumber(state_.toneFrequency));
  console_.write("     ");
  console_.writeLine("");
  console_.locate(savedPosition(state_.statusRow, core::Screen::kRows),
                  savedPosition(state_.statusColumn, core::Screen::kColumns));
}

void PracticeEngine::pauseUntilKey() {
  if (devices_.outputRedirected) {
    // A plain stream shows no notice; the pause itself stays.
    core::Keyboard::AllowNestedTraps nested(devices_.keyboard);
    state_.typedKey = console_.pollUntilKey();
    return;
  }
  state_.pauseColumn = static_cast<float>(console_.column());
  state_.pauseRow = static_cast<float>(console_.row());
  console_.locate(24, 30);
  console_.setColor(16, 7);
  console_.write(" Press any key to continue ");
  {
    // The arrows still act during the pause; F9 is remembered for a new one.
    core::Keyboard::AllowNestedTraps nested(devices_.keyboard);
    state_.typedKey = console_.pollUntilKey();
  }
  console_.locate(24, 30);
  console_.setColor(2, 0);
  console_.write(edition_.pauseEraseText);
  console_.locate(savedPosition(state_.pauseRow, core::Screen::kRows),
                  savedPosition(state_.pauseColumn, core::Screen::kColumns));
}

}  // namespace practice
