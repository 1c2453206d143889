// The type-ahead buffer of a console: keys and Ctrl-Breaks taken from a
// KeyInput in the order typed, with the input's end and a terminating signal
// remembered. The practice keyboard and the keyer's console both read
// through it. Program thread only; the input must outlive this object.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "platform/key_input.h"

namespace cwsuite {

class TypeAhead {
 public:
  explicit TypeAhead(KeyInput& input);

  // Offered each key and Ctrl-Break before it is buffered; returns true when
  // it took the event (a trapped key), which then is not buffered.
  void setDivert(std::function<bool(const InputEvent&)> divert) {
    divert_ = std::move(divert);
  }

  // Takes one event from the input by `deadline` and returns its kind: a
  // key or a Ctrl-Break is buffered (or diverted); kTimeout at the deadline;
  // kEnd when the input has ended, at once for a wait without a deadline
  // once it has; kTerminate for SIGTERM or SIGHUP, which is also remembered;
  // kReady when a watched source beside the keys has something.
  InputEvent::Kind takeIn(TimePoint deadline);

  bool empty() const { return events_.empty(); }
  // The oldest buffered event, taken out; nullopt when none waits.
  std::optional<InputEvent> pop();
  void clear() { events_.clear(); }
  // A Ctrl-Break waits in the buffer.
  bool holdsBreak() const;

  bool ended() const { return ended_; }
  bool terminateRequested() const { return terminate_; }

 private:
  KeyInput& input_;
  std::deque<InputEvent> events_;
  std::function<bool(const InputEvent&)> divert_;
  bool ended_ = false;
  bool terminate_ = false;
};

}  // namespace cwsuite
