#include "practice/practice_engine.h"

#include "platform/key_input.h"

namespace practice {

PracticeEngine::PracticeEngine(const Edition& edition, PracticeDevices& devices)
    : edition_(edition),
      devices_(devices),
      console_(devices.screen, devices.keyboard),
      sound_(devices.sound, devices.keyboard) {}

int PracticeEngine::run() {
  try {
    return startUpAndPractise();
  } catch (const core::BreakRequested&) {
    // Written straight to the devices: no step boundary may run now.
    devices_.keyboard.discardTypeAhead();
    devices_.screen.write("*Break*");
    stopSoundAndLine();
    return 0;
  } catch (const core::InputEnded&) {
    // Redirected input at its end: let what was read finish sounding.
    try {
      devices_.sound.drain();
    } catch (const core::BreakRequested&) {
      stopSoundAndLine();
    }
    return 0;
  } catch (const core::TerminateRequested&) {
    stopSoundAndLine();
    return kTerminatedStatus;
  } catch (const core::RunTimeError& report) {
    // The run-time report on a line of its own; a failure must not exit 0.
    if (devices_.screen.column() != 1) devices_.screen.writeLine("");
    devices_.screen.writeLine(report.what());
    stopSoundAndLine();
    return 1;
  }
}

void PracticeEngine::stopSoundAndLine() {
  devices_.sound.request(core::kSilenceHertz, core::Ticks(0));
  if (devices_.keyLineScheduler != nullptr)
    devices_.keyLineScheduler->releaseNow();
}

// The start-up sequence, steps 1 to 15. Step 1, the keyboard watch, is the
// Keyboard that the devices bring.
int PracticeEngine::startUpAndPractise() {
  state_.defaultFileName = "MORSE.TXT";
  if (edition_.usesKeyLine && devices_.keyingLine != nullptr) {
    const core::KeyLineValues values =
        core::initKeyingLine(*devices_.keyingLine);
    state_.savedLineControl = values.savedLineControl;
    state_.lineOnValue = values.lineOnValue;
  }
  console_.clear();
  console_.hideKeyLabels();
  state_.responsePollLimit = 200;
  state_.toneFrequency = edition_.startPitch;
  if (edition_.resetResponseModeBeforeSetup) state_.responseMode = 0;
  practiceSetup();
  alphabet_ = &edition_.alphabet();
  sender_.emplace(sound_, *alphabet_, state_.timing, state_.toneFrequency,
                  edition_.usesKeyLine);
  writeLegend();
  armTraps();
  state_.silenceFrequency = static_cast<float>(core::kSilenceHertz);
  core::computeTiming(state_.timing);
  showStatus();
  return practiceLoop();
}

void PracticeEngine::writeLegend() {
  // Characters 24 to 27 are the arrow glyphs of the PC character set.
  console_.write("\x18 \x19 to raise or lower tone,   ");
  console_.writeLine("\x1b \x1a for slower or faster code.");
  console_.writeLine("Ctrl-Break to quit, F9 to pause.");
  console_.writeLine("");
}

void PracticeEngine::armTraps() {
  struct Binding {
    unsigned char scanCode;
    void (PracticeEngine::*routine)();
  };
  static constexpr Binding kBindings[] = {
      {core::scan::kUp, &PracticeEngine::raiseTone},
      {core::scan::kDown, &PracticeEngine::lowerTone},
      {core::scan::kLeft, &PracticeEngine::slowDown},
      {core::scan::kRight, &PracticeEngine::speedUp},
      {core::scan::kF9, &PracticeEngine::pauseUntilKey},
  };
  for (const Binding& binding : kBindings) {
    console_.stepBoundary();
    devices_.keyboard.armTrap(
        core::scanKey(binding.scanCode),
        [this, routine = binding.routine] { (this->*routine)(); });
  }
}

core::PcKey PracticeEngine::waitKey() {
  console_.stepBoundary();
  return devices_.keyboard.waitKey();
}

int runPractice(const Edition& edition, PracticeDevices& devices) {
  PracticeEngine engine(edition, devices);
  return engine.run();
}

}  // namespace practice
