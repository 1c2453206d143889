#include "practice/practice_engine.h"

namespace practice {

PracticeEngine::PracticeEngine(const Edition& edition, PracticeDevices& devices)
    : edition_(edition),
      devices_(devices),
      console_(devices.screen, devices.keyboard, devices.clock),
      sound_(devices.sound, devices.keyboard),
      breaks_(devices),
      controls_(edition, console_, devices.outputRedirected),
      sender_(sound_, edition.alphabet(), edition.usesKeyLine),
      drill_(console_, sound_, sender_, controls_),
      loop_(edition, console_, sound_, sender_, controls_, drill_,
            Redirection{devices.inputRedirected, devices.outputRedirected}) {}

int PracticeEngine::run() {
  return breaks_.run([this] { return startUpAndPractise(); });
}

// The start-up sequence. The keyboard watch is the Keyboard that the devices
// bring; the key line's values are read by the program that keys it.
int PracticeEngine::startUpAndPractise() {
  console_.clear();
  console_.hideKeyLabels();
  SetupDialogue(edition_, console_, devices_.files, devices_.timeOfDay)
      .run(settings_);
  controls_.setSpeed(settings_.wordsPerMinute);
  controls_.writeLegend();
  controls_.arm();
  controls_.computeTiming();
  controls_.showStatus();
  return loop_.run(settings_);
}

int runPractice(const Edition& edition, PracticeDevices& devices) {
  PracticeEngine engine(edition, devices);
  return engine.run();
}

}  // namespace practice
