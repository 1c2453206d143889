#include "practice/live_controls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/console/number_format.h"
#include "platform/tone_sound.h"

namespace cwsuite::practice {

namespace {
constexpr float kPitchStep = 1.104f;
constexpr float kSpeedStep = 1;
// The arrows keep the pitch where the tone operation sounds it: a tone at the
// silence frequency or outside the range would go quiet.
constexpr int kLowestPitch = cwsuite::kLowestToneHertz;
constexpr int kHighestPitch = cwsuite::kSilenceHertz - 1;
constexpr float kSlowestSpeed = 1;

// Where the status's speed may go: from column 69 to 79, so that it never
// reaches the line's end.
constexpr std::size_t kSpeedsWidth = 11;

// " 25/4" for characters at 25 wpm and 4 wpm overall: the effective speed to
// a tenth, blanks after it to the width so a shorter text covers a longer.
std::string bothSpeeds(const cwsuite::ElementTiming& timing) {
  std::string text = cwsuite::formatNumber(timing.wordsPerMinute);
  text.pop_back();  // the blank after the number
  const float tenths =
      std::nearbyint(cwsuite::effectiveSpeed(timing) * 10.0f) / 10.0f;
  std::string effective = cwsuite::formatNumber(tenths);
  // Appended in two steps: GCC 12 at -O3 takes "/" + a temporary string for
  // an overlapping copy (-Wrestrict).
  text += '/';
  text.append(effective, 1);
  if (text.size() < kSpeedsWidth) text.resize(kSpeedsWidth, ' ');
  return text;
}

// A saved cursor coordinate back to a screen position.
int savedPosition(float value, int highest) {
  return std::clamp(static_cast<int>(std::nearbyint(value)), 1, highest);
}
}  // namespace

LiveControls::LiveControls(const Edition& edition, PracticeConsole& console,
                           bool outputRedirected,
                           std::optional<float> startPitch)
    : edition_(edition),
      console_(console),
      outputRedirected_(outputRedirected),
      toneFrequency_(startPitch.value_or(edition.startPitch)) {}

void LiveControls::setSpeed(float wordsPerMinute, cwsuite::Spacing spacing,
                            std::optional<float> effectiveWordsPerMinute) {
  timing_.wordsPerMinute = wordsPerMinute;
  timing_.spacing = spacing;
  timing_.effectiveRatio =
      effectiveWordsPerMinute ? *effectiveWordsPerMinute / wordsPerMinute : 0;
}

void LiveControls::computeTiming() { cwsuite::computeTiming(timing_); }

void LiveControls::writeLegend() {
  // Characters 24 to 27 are the arrow glyphs of the PC character set.
  console_.write("\x18 \x19 to raise or lower tone,   ");
  console_.writeLine("\x1b \x1a for slower or faster code.");
  console_.writeLine("Ctrl-Break to quit, F9 to pause.");
  console_.writeLine("");
}

void LiveControls::arm(bool everyPress) {
  struct Binding {
    unsigned char scanCode;
    void (LiveControls::*routine)();
    bool arrow;
  };
  static constexpr Binding kBindings[] = {
      {cwsuite::scan::kUp, &LiveControls::raiseTone, true},
      {cwsuite::scan::kDown, &LiveControls::lowerTone, true},
      {cwsuite::scan::kLeft, &LiveControls::slowDown, true},
      {cwsuite::scan::kRight, &LiveControls::speedUp, true},
      {cwsuite::scan::kF9, &LiveControls::pauseUntilKey, false},
  };
  for (const Binding& binding : kBindings) {
    console_.armTrap(cwsuite::scanKey(binding.scanCode),
                     [this, routine = binding.routine] { (this->*routine)(); },
                     everyPress && binding.arrow);
  }
}

void LiveControls::raiseTone() { changeTone(toneFrequency_ * kPitchStep); }

void LiveControls::lowerTone() { changeTone(toneFrequency_ / kPitchStep); }

void LiveControls::changeTone(float hertz) {
  const int whole = cwsuite::roundHertz(hertz);
  if (whole < kLowestPitch || whole > kHighestPitch) return;
  toneFrequency_ = hertz;
  showStatus();
}

void LiveControls::speedUp() {
  timing_.wordsPerMinute = timing_.wordsPerMinute + kSpeedStep;
  computeTiming();
  showStatus();
}

void LiveControls::slowDown() {
  const float slower = timing_.wordsPerMinute - kSpeedStep;
  if (slower < kSlowestSpeed) return;
  timing_.wordsPerMinute = slower;
  computeTiming();
  showStatus();
}

void LiveControls::showStatus() {
  // A plain stream has no fixed places: the status is a screen's only.
  if (outputRedirected_) return;
  const auto column = static_cast<float>(console_.column());
  const auto row = static_cast<float>(console_.row());
  console_.locate(1, 64);
  console_.write("wpm: ");
  if (timing_.effectiveRatio > 0) {
    console_.write(bothSpeeds(timing_));
  } else {
    console_.write(cwsuite::formatNumber(timing_.wordsPerMinute));
  }
  console_.writeLine("");
  console_.locate(2, 63);
  console_.write("freq: ");
  console_.write(cwsuite::formatNumber(toneFrequency_));
  console_.write("     ");
  console_.writeLine("");
  console_.locate(savedPosition(row, cwsuite::Screen::kRows),
                  savedPosition(column, cwsuite::Screen::kColumns));
}

void LiveControls::pauseUntilKey() {
  if (outputRedirected_) {
    // A plain stream shows no notice; the pause itself stays.
    const auto nested = console_.allowNestedTraps();
    pauseKey_ = console_.pollUntilKey();
    return;
  }
  const auto column = static_cast<float>(console_.column());
  const auto row = static_cast<float>(console_.row());
  console_.locate(24, 30);
  console_.setColor(16, 7);
  console_.write(" Press any key to continue ");
  {
    // The arrows still act during the pause; F9 is remembered for a new one.
    const auto nested = console_.allowNestedTraps();
    pauseKey_ = console_.pollUntilKey();
  }
  console_.locate(24, 30);
  console_.setColor(2, 0);
  console_.write(edition_.pauseEraseText);
  console_.locate(savedPosition(row, cwsuite::Screen::kRows),
                  savedPosition(column, cwsuite::Screen::kColumns));
}

}  // namespace cwsuite::practice
