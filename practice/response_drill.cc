#include "practice/response_drill.h"

#include <algorithm>
#include <chrono>

#include "core/console/keyboard.h"
#include "core/morse/morse_alphabet.h"

namespace cwsuite::practice {

namespace {
// Each poll that finds no key waits this long. Keys typed during the sending
// are taken by the first poll at once.
constexpr std::chrono::milliseconds kPollSpacing{5};
constexpr int kWrongToneHertz = 2000;
constexpr cwsuite::Ticks kWrongToneTicks{2};
constexpr cwsuite::Ticks kWrongSilenceTicks{5};
}  // namespace

Trial ResponseDrill::drill(int row, const std::string& character) {
  trial_ = Trial{};
  trial_.character = character;
  // Answers are timed from the heard end of the first sending, however many
  // sendings they take; only one before the first repeat is right at the
  // first try.
  cwsuite::TimePoint firstHeard{};
  int sendings = 0;
  bool answered = false;
  for (;;) {
    const cwsuite::TimePoint heard = sender_.sendCharacter(row, now_);
    if (++sendings == 1) firstHeard = heard;
    int pollCount = 0;
    do {
      pollCount = pollCount + 1;
      typedKey_ = console_.poll();
      if (!typedKey_.empty()) {
        if (!answered && firstHeard != cwsuite::TimePoint{}) {
          trial_.answerTime =
              std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                           console_.now() - firstHeard),
                       std::chrono::milliseconds(0));
        }
        break;
      }
      // Once a redirected input has ended, no answer can ever come.
      if (console_.inputEnded()) throw cwsuite::InputEnded{};
      if (pollCount < kResponsePollLimit) console_.waitFor(kPollSpacing);
    } while (pollCount < kResponsePollLimit);

    std::string& typed = typedKey_;
    if (typed.size() == 1 &&
        cwsuite::isLowerLetter(static_cast<unsigned char>(typed[0]))) {
      typed[0] = static_cast<char>(
          cwsuite::toUpperLetter(static_cast<unsigned char>(typed[0])));
    }
    if (typed != character && !typed.empty()) {
      trial_.wrongKeys.push_back(typed);
      sound_.request(kWrongToneHertz, kWrongToneTicks);
      sound_.request(cwsuite::kSilenceHertz, kWrongSilenceTicks);
    }
    if (typed == character) {
      trial_.rightFirst = !answered && sendings == 1;
      return trial_;
    }
    if (!typed.empty()) answered = true;
  }
}

}  // namespace cwsuite::practice
