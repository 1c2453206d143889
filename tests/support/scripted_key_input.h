// Key presses scheduled at virtual times on a ManualClock: the keyboard of
// the tests. Waiting for input advances the clock to the next scripted event.
// Owned by the test; called only from the program's thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>

#include "platform/clock.h"
#include "platform/key_input.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_contact_input.h"
#include "tests/support/scripted_datagram_port.h"

namespace test_support {

// next(deadline) gives the first scripted event whose time is not after
// `deadline`, moving the clock forward to it (never backwards), or moves the
// clock to `deadline` and gives kTimeout. Events at the same time come in the
// order they were scheduled.
//
// When the script is exhausted and the deadline is TimePoint::max() (a wait
// for a key that can never come), next() gives kEnd instead of hanging, and so
// does every later call. A script can also end on purpose with endAt().
//
// With a port watched (watch()), next() gives kReady as soon as one of its
// datagrams can be taken, before a key scripted for a later time (a key of
// the same time comes first),
// moving the clock to its arrival; a wait without a deadline and nothing
// scripted then lasts until the port's next datagram.
//
// clock (and a watched port) must outlive this object.
class ScriptedKeyInput final : public cwsuite::KeyInput {
 public:
  explicit ScriptedKeyInput(cwsuite::ManualClock& clock) : clock_(clock) {}

  void at(cwsuite::TimePoint when, cwsuite::PcKey key);
  // Every character of `text` as an ordinary key at `when`, in order.
  void textAt(cwsuite::TimePoint when, std::string_view text);
  void breakAt(cwsuite::TimePoint when);
  void endAt(cwsuite::TimePoint when);
  void terminateAt(cwsuite::TimePoint when);
  // A key already waiting now (at the clock's present time).
  void type(cwsuite::PcKey key) { at(clock_.now(), std::move(key)); }
  void typeText(std::string_view text) { textAt(clock_.now(), text); }

  cwsuite::InputEvent next(cwsuite::TimePoint deadline) override;
  void watch(const ScriptedDatagramPort& port) { watched_ = &port; }
  // A hand key's contacts watched the same way: kReady when its next read
  // comes before the next key (a key of the same time comes first).
  void watch(const ScriptedContactInput& contacts) { contacts_ = &contacts; }

  // Called at the start of every next(), e.g. by a scripted student who
  // answers what was just sounded by scheduling keys with at().
  std::function<void()> beforeNext;

  // Events not given out yet.
  std::size_t remaining() const { return script_.size(); }
  // How often next() was called: a step boundary with nothing pending must
  // not ask the input at all.
  std::size_t nextCalls() const { return nextCalls_; }

 private:
  void schedule(cwsuite::TimePoint when, cwsuite::InputEvent event);

  cwsuite::ManualClock& clock_;
  std::multimap<cwsuite::TimePoint, cwsuite::InputEvent> script_;
  std::size_t nextCalls_ = 0;
  bool ended_ = false;
  const ScriptedDatagramPort* watched_ = nullptr;
  const ScriptedContactInput* contacts_ = nullptr;
};

}  // namespace test_support
