#include "core/console/keyboard.h"

#include <algorithm>
#include <utility>

namespace cwsuite {

Keyboard::Keyboard(Clock& clock, KeyInput& input)
    : clock_(clock), typeAhead_(input) {
  typeAhead_.setDivert([this](const InputEvent& event) {
    if (event.kind == InputEvent::Kind::kBreak) {
      breakPending_ = true;
      return true;
    }
    auto trap = traps_.find(event.key);
    if (trap == traps_.end()) return false;
    if (!trap->second.pending || trap->second.everyPress) {
      // One mark per key: presses before its routine runs count as one,
      // unless each press is to count.
      trap->second.pending = true;
      pendingKeys_.push_back(event.key);
    }
    return true;
  });
}

void Keyboard::armTrap(const PcKey& key, std::function<void()> routine,
                       bool everyPress) {
  traps_[key].routine = std::move(routine);
  traps_[key].everyPress = everyPress;
}

bool Keyboard::takeIn(TimePoint deadline) {
  const InputEvent::Kind kind = typeAhead_.takeIn(deadline);
  return kind != InputEvent::Kind::kTimeout && kind != InputEvent::Kind::kEnd;
}

void Keyboard::takeInArrived() {
  const TimePoint now = clock_.now();
  while (!breakPending_ && !typeAhead_.terminateRequested() && takeIn(now)) {
  }
}

void Keyboard::idle() {
  if (!idleHook_) return;
  const Nanos delay = idleDelay_ ? idleDelay_() : Nanos(0);
  if (delay <= Nanos(0)) {
    hookDue_.reset();
    idleHook_();
    return;
  }
  if (!hookDue_) hookDue_ = clock_.now() + delay;
}

void Keyboard::runDueHook() {
  if (!hookDue_ || clock_.now() < *hookDue_) return;
  hookDue_.reset();
  idleHook_();
}

TimePoint Keyboard::wakeBy(TimePoint deadline) const {
  return hookDue_ ? std::min(deadline, *hookDue_) : deadline;
}

bool Keyboard::takeInOne() {
  if (typeAhead_.ended()) return false;
  idle();
  for (;;) {
    runDueHook();
    if (takeIn(wakeBy(TimePoint::max()))) return true;
    if (typeAhead_.ended()) return false;
  }
}

void Keyboard::throwIfBreak() {
  if (typeAhead_.terminateRequested()) throw TerminateRequested{};
  if (breakPending_) {
    breakPending_ = false;
    throw BreakRequested{};
  }
}

void Keyboard::stepBoundary() {
  throwIfBreak();
  // Cheap when nothing is pending: no call to the input.
  if (!pendingKeys_.empty()) runPendingRoutines();
}

std::deque<PcKey>::iterator Keyboard::nextRunnable(bool inWaits) {
  // Routines run inside no other, except at the level that allows it.
  if (runningRoutines_ != 0 && runningRoutines_ != nestedDepth_) {
    return pendingKeys_.end();
  }
  // A running routine's mark waits until it has ended.
  return std::find_if(pendingKeys_.begin(), pendingKeys_.end(),
                      [this, inWaits](const PcKey& key) {
                        const Trap& trap = traps_.at(key);
                        return !trap.running && (!inWaits || trap.everyPress);
                      });
}

void Keyboard::runPendingRoutines(bool inWaits) {
  for (;;) {
    auto next = nextRunnable(inWaits);
    if (next == pendingKeys_.end()) return;
    PcKey key = *next;
    pendingKeys_.erase(next);
    Trap& trap = traps_.at(key);
    // An every-press key may have more presses waiting behind this one.
    trap.pending =
        std::find(pendingKeys_.begin(), pendingKeys_.end(), key) != pendingKeys_.end();
    runRoutine(trap);
  }
}

void Keyboard::runInWait() {
  if (pendingKeys_.empty() || nextRunnable(true) == pendingKeys_.end()) return;
  runPendingRoutines(true);
  // What the routines wrote is shown as the hook shows the rest.
  idle();
}

void Keyboard::runRoutine(Trap& trap) {
  // Restores the running state when the routine ends, also by Ctrl-Break.
  struct Running {
    Trap& trap;
    int& depth;
    Running(Trap& t, int& d) : trap(t), depth(d) {
      trap.running = true;
      ++depth;
    }
    ~Running() {
      trap.running = false;
      --depth;
    }
  } running(trap, runningRoutines_);
  trap.routine();
}

PcKey Keyboard::popTypeAhead() { return typeAhead_.pop()->key; }

PcKey Keyboard::poll() {
  // A Ctrl-Break taken in here is thrown at the next step boundary.
  takeInArrived();
  if (typeAhead_.empty()) return {};
  return popTypeAhead();
}

PcKey Keyboard::waitKey() {
  takeInArrived();
  throwIfBreak();
  while (typeAhead_.empty()) {
    if (!takeInOne()) throw InputEnded{};
    throwIfBreak();
  }
  return popTypeAhead();
}

PcKey Keyboard::pollWait() {
  takeInArrived();
  throwIfBreak();
  if (typeAhead_.empty()) {
    // A trapped key that can run already wants its step boundary first.
    if (canRunPending()) return {};
    if (!takeInOne()) throw InputEnded{};
    takeInArrived();
    throwIfBreak();
    if (typeAhead_.empty()) return {};
  }
  return popTypeAhead();
}

void Keyboard::waitUntil(TimePoint deadline) {
  throwIfBreak();
  if (clock_.now() < deadline) idle();
  // Presses that arrived before the wait are taken in even when the deadline
  // has passed already.
  do {
    takeIn(wakeBy(deadline));
    runDueHook();
    throwIfBreak();
    runInWait();
  } while (clock_.now() < deadline);
}

void Keyboard::discardTypeAhead() {
  takeInArrived();
  typeAhead_.clear();
}

}  // namespace cwsuite
