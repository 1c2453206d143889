#include "practice/response_drill.h"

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

void ResponseDrill::drill(int row, const std::string& character) {
  bool done = false;
  while (!done) {
    sender_.sendCharacter(row, now_);
    int pollCount = 0;
    do {
      pollCount = pollCount + 1;
      typedKey_ = console_.poll();
      if (!typedKey_.empty()) break;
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
      sound_.request(kWrongToneHertz, kWrongToneTicks);
      sound_.request(core::kSilenceHertz, kWrongSilenceTicks);
    }
    if (typed == character) done = true;
  }
}

}  // namespace practice
