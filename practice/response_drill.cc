// The response drill: a character is sent again and again until the student
// types it; a wrong key is answered by a high tone.
#include <chrono>

#include "core/morse/alphabet.h"
#include "practice/practice_engine.h"

namespace practice {

namespace {
// The polls after a sending are a count; each one that finds no key waits
// this long, so the 200 polls give the student one second to answer. Keys
// typed during the sending are taken by the first poll at once.
constexpr std::chrono::milliseconds kPollSpacing{5};
constexpr int kWrongToneHertz = 2000;
constexpr core::Ticks kWrongToneTicks{2};
constexpr core::Ticks kWrongSilenceTicks{5};
}  // namespace

void PracticeEngine::responseDrill() {
  float done = 0;
  while (done == 0) {
    sender_->sendCharacter(state_.currentRow);
    float pollCount = 0;
    do {
      pollCount = pollCount + 1;
      state_.typedKey = console_.poll();
      if (!state_.typedKey.empty()) break;
      // Once a redirected input has ended, no answer can ever come.
      if (devices_.keyboard.inputEnded()) throw core::InputEnded{};
      if (pollCount < state_.responsePollLimit) {
        devices_.keyboard.waitUntil(devices_.clock.now() + kPollSpacing);
      }
    } while (pollCount < state_.responsePollLimit);

    std::string& typed = state_.typedKey;
    if (typed.size() == 1 &&
        core::isLowerLetter(static_cast<unsigned char>(typed[0]))) {
      typed[0] = static_cast<char>(
          core::toUpperLetter(static_cast<unsigned char>(typed[0])));
    }
    if (typed != state_.currentCharacter && !typed.empty()) {
      sound_.request(kWrongToneHertz, kWrongToneTicks);
      sound_.request(static_cast<int>(state_.silenceFrequency),
                     kWrongSilenceTicks);
    }
    if (typed == state_.currentCharacter) done = 1;
  }
}

}  // namespace practice
