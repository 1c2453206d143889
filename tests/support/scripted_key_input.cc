#include "tests/support/scripted_key_input.h"

#include <utility>

namespace test_support {

using core::InputEvent;

void ScriptedKeyInput::schedule(core::TimePoint when, InputEvent event) {
  // A multimap keeps equal keys in insertion order.
  script_.emplace(when, std::move(event));
}

void ScriptedKeyInput::at(core::TimePoint when, core::PcKey key) {
  schedule(when, InputEvent{InputEvent::Kind::kKey, std::move(key)});
}

void ScriptedKeyInput::textAt(core::TimePoint when, std::string_view text) {
  for (char ch : text) at(when, core::PcKey(1, ch));
}

void ScriptedKeyInput::breakAt(core::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kBreak, {}});
}

void ScriptedKeyInput::endAt(core::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kEnd, {}});
}

void ScriptedKeyInput::terminateAt(core::TimePoint when) {
  schedule(when, InputEvent{InputEvent::Kind::kTerminate, {}});
}

InputEvent ScriptedKeyInput::next(core::TimePoint deadline) {
  ++nextCalls_;
  if (beforeNext) beforeNext();
  if (watched_ != nullptr) {
    const std::optional<core::TimePoint> arrival = watched_->nextArrival();
    if (arrival && *arrival <= deadline &&
        (script_.empty() || *arrival < script_.begin()->first)) {
      clock_.sleepUntil(*arrival);
      return InputEvent{InputEvent::Kind::kReady, {}};
    }
  }
  if (ended_ && deadline == core::TimePoint::max()) {
    return InputEvent{InputEvent::Kind::kEnd, {}};
  }
  if (!script_.empty() && script_.begin()->first <= deadline) {
    auto first = script_.begin();
    clock_.sleepUntil(first->first);
    InputEvent event = std::move(first->second);
    script_.erase(first);
    if (event.kind == InputEvent::Kind::kEnd) ended_ = true;
    return event;
  }
  if (deadline == core::TimePoint::max()) {
    // Nothing more will ever come: end the input rather than hang the test.
    ended_ = true;
    return InputEvent{InputEvent::Kind::kEnd, {}};
  }
  clock_.sleepUntil(deadline);
  return InputEvent{InputEvent::Kind::kTimeout, {}};
}

}  // namespace test_support
