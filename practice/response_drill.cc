#include "practice/response_drill.h"

#include <algorithm>
#include <chrono>

#include "core/console/keyboard.h"
#include "core/morse/alphabet.h"

namespace practice {

namespace {
// Each poll that finds no key waits this long. Keys typed during the sending
// are taken by the first poll at once.
constexpr std::chrono::milliseconds kPollSpacing{5};
constexpr int kWrongToneHertz = 2000;
constexpr core::Ticks kWrongToneTicks{2};
constexpr core::Ticks kWrongSilenceTicks{5};
}  // namespace

Trial ResponseDrill::drill(int row, const std::string& character) {
  Trial trial;
  trial.character = character;
  bool answered = false;
  bool done = false;
  while (!done) {
    const core::TimePoint heard = sender_.sendCharacter(row, now_);
    int pollCount = 0;
    do {
      pollCount = pollCount + 1;
      typedKey_ = console_.poll();
      if (!typedKey_.empty()) {
        // The first key of the trial, timed from the sending just heard.
        if (!answered && heard != core::TimePoint{}) {
          trial.answerTime =
              std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                           console_.now() - heard),
                       std::chrono::milliseconds(0));
        }
        break;
      }
      // Once a redirected input has ended, no answer can ever come.
      if (console_.inputEnded()) throw core::InputEnded{};
      if (pollCount < kResponsePollLimit) console_.waitFor(kPollSpacing);
    } while (pollCount < kResponsePollLimit);

    std::string& typed = typedKey_;
    if (typed.size() == 1 &&
        core::isLowerLetter(static_cast<unsigned char>(typed[0]))) {
      typed[0] = static_cast<char>(
          core::toUpperLetter(static_cast<unsigned char>(typed[0])));
    }
    if (typed != character && !typed.empty()) {
      trial.wrongKeys.push_back(typed);
      sound_.request(kWrongToneHertz, kWrongToneTicks);
      sound_.request(core::kSilenceHertz, kWrongSilenceTicks);
    }
    if (typed == character) {
      trial.rightFirst = !answered;
      done = true;
    }
    if (!typed.empty()) answered = true;
  }
  return trial;
}

}  // namespace practice
