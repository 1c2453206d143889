/*
 * Merges scripted keyboard events with the arrival times of a watched port and hand key, and
 * answers each wait with whichever comes first, moving the manual clock to it. The watched sources
 * are only asked for their next time; their data stays with them for the program to fetch.
 */
#include "tests/support/scripted_key_input.h"

#include <utility>

namespace test_support {

using cwsuite::InputEvent;

void ScriptedKeyInput::schedule(cwsuite::TimePoint when, InputEvent event) {
  // A multimap keeps equal keys in insertion order.
  script_.emplace(when, std::move(event));
}

void ScriptedKeyInput::at(cwsuite::TimePoint when, cwsuite::PcKey key) {
  schedule(when, InputEvent{InputEvent::Kind::kKey, std::move(key)});
}

void ScriptedKeyInput::textAt(cwsuite::TimePoint when, std::string_view text) {
  // Equal times keep insertion order, so the text comes out as written.
  for (char ch : text) at(when, cwsuite::PcKey(1, ch));
}

void ScriptedKeyInput::breakAt(cwsuite::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kBreak, {}});
}

void ScriptedKeyInput::endAt(cwsuite::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kEnd, {}});
}

void ScriptedKeyInput::terminateAt(cwsuite::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kTerminate, {}});
}

InputEvent ScriptedKeyInput::next(cwsuite::TimePoint deadline) {
  ++nextCalls_;
  // Runs before the script is examined, so an event it schedules can be given by this same call.
  if (beforeNext) beforeNext();
  // The earlier of the port's next datagram and the hand key's next read.
  std::optional<cwsuite::TimePoint> ready;
  if (watched_ != nullptr) ready = watched_->nextArrival();
  if (contacts_ != nullptr) {
    const std::optional<cwsuite::TimePoint> at = contacts_->nextAt();
    if (at && (!ready || *at < *ready)) ready = at;
  }
  // The strict comparison lets a key win a tie: with both at 5 s the key is given first and kReady
  // by the next call. Nothing is removed here, so kReady comes again while the datagram or contact
  // read is still waiting.
  if (ready && *ready <= deadline && (script_.empty() || *ready < script_.begin()->first)) {
    clock_.sleepUntil(*ready);
    return InputEvent{InputEvent::Kind::kReady, {}};
  }
  // After the end, a wait without a deadline gives kEnd even if events remain in the script, while
  // a wait with a deadline still gives those due or times out.
  if (ended_ && deadline == cwsuite::TimePoint::max()) {
    return InputEvent{InputEvent::Kind::kEnd, {}};
  }
  if (!script_.empty() && script_.begin()->first <= deadline) {
    auto first = script_.begin();
    clock_.sleepUntil(first->first);
    InputEvent event = std::move(first->second);
    script_.erase(first);
    // Remembered because the entry itself is already erased.
    if (event.kind == InputEvent::Kind::kEnd) ended_ = true;
    return event;
  }
  if (deadline == cwsuite::TimePoint::max()) {
    // Nothing more will ever come: end the input rather than hang the test.
    ended_ = true;
    return InputEvent{InputEvent::Kind::kEnd, {}};
  }
  clock_.sleepUntil(deadline);
  return InputEvent{InputEvent::Kind::kTimeout, {}};
}

}  // namespace test_support
