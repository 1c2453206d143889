// The practice loop over its three sources, and the end of a file run.
#include <chrono>
#include <string>

#include "practice/practice_engine.h"
#include "practice/random_source.h"

namespace practice {

namespace {
// The pause before "Hit any key" takes its key, so that a key still held
// from the practice does not end the run unseen.
constexpr std::chrono::milliseconds kStopReportDelay{500};
// What the keyboard source gives for a key without an ordinary character:
// a code the lookup skips.
constexpr unsigned char kNoCharacter = 0;
}  // namespace

int PracticeEngine::practiceLoop() {
  for (;;) {
    unsigned char c;
    if (state_.randomSource != 0) {
      c = static_cast<unsigned char>(nextRandomCharacter(state_, *alphabet_));
    } else if (state_.sourceName == kKeyboardSourceName) {
      c = nextKeyboardCharacter();
    } else {
      if (state_.practiceFile->atEnd()) return finishPractice();
      c = state_.practiceFile->readByte();
    }
    const core::Lookup found = alphabet_->lookupCharacter(c);
    if (found.kind == core::Lookup::Kind::kSkip) continue;
    state_.currentCharacter = std::string(1, static_cast<char>(found.echo));
    if (found.kind == core::Lookup::Kind::kWordGap) {
      sender_->sendWordGap();
    } else {
      state_.currentRow = found.row;
      if (state_.responseMode > 0) {
        responseDrill();
      } else {
        sender_->sendCharacter(state_.currentRow);
      }
    }
    console_.write(state_.currentCharacter);
  }
}

unsigned char PracticeEngine::nextKeyboardCharacter() {
  const core::PcKey key = waitKey();
  if (key.size() != 1) return kNoCharacter;
  return static_cast<unsigned char>(key[0]);
}

int PracticeEngine::finishPractice() {
  // The bell sounds only once the last requested sound has finished.
  sound_.drain();
  console_.writeLine("\x07");
  state_.practiceFile.reset();
  if (edition_.endOfRun == Edition::EndOfRun::kStopReport)
    writeStopReport(__LINE__, __func__);
  return 0;
}

void PracticeEngine::writeStopReport(int line, std::string_view location) {
  console_.writeLine("");
  console_.writeLine("");
  console_.writeLine("STOP in line " + std::to_string(line) + " of module " +
                     edition_.moduleName + " at address " +
                     std::string(location));
  if (devices_.inputRedirected || devices_.outputRedirected) return;
  console_.writeLine("");
  console_.write("Hit any key to return to system");
  devices_.keyboard.waitUntil(devices_.clock.now() + kStopReportDelay);
  devices_.keyboard.discardTypeAhead();
  waitKey();
  console_.writeLine("");
}

}  // namespace practice
