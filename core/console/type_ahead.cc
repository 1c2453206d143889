/*
 * Pulls events one at a time from the key input into a first-in, first-out queue. The end of input
 * and a termination request are kept as flags that, once set, stay set, so they survive clear.
 */
#include "core/console/type_ahead.h"

#include <algorithm>
#include <utility>

namespace cwsuite {

TypeAhead::TypeAhead(KeyInput& input) : input_(input) {}

InputEvent::Kind TypeAhead::takeIn(TimePoint deadline) {
  using Kind = InputEvent::Kind;
  // After the end of the input a wait with a deadline still takes signals.
  if (ended_ && deadline == TimePoint::max()) return Kind::kEnd;
  InputEvent event = input_.next(deadline);
  switch (event.kind) {
    case Kind::kTimeout:
    case Kind::kReady:
      break;
    case Kind::kEnd:
      ended_ = true;
      break;
    case Kind::kTerminate:
      terminate_ = true;
      break;
    case Kind::kKey:
    case Kind::kBreak:
      // The divert sees the event first. The kind returned below is the same either way, so the
      // buffer can still be empty after a kKey or kBreak result.
      if (!divert_ || !divert_(event)) events_.push_back(event);
      break;
  }
  return event.kind;
}

std::optional<InputEvent> TypeAhead::pop() {
  if (events_.empty()) return std::nullopt;
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

bool TypeAhead::holdsBreak() const {
  return std::any_of(events_.begin(), events_.end(), [](const InputEvent& e) {
    return e.kind == InputEvent::Kind::kBreak;
  });
}

}  // namespace cwsuite
