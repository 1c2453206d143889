#include "core/console/keyboard.h"

#include <algorithm>
#include <utility>

namespace core {

Keyboard::Keyboard(Clock& clock, KeyInput& input)
    : clock_(clock), input_(input) {}

void Keyboard::armTrap(const PcKey& key, std::function<void()> routine) {
  traps_[key].routine = std::move(routine);
}

bool Keyboard::takeIn(TimePoint deadline) {
  // After the end of the input a wait with a deadline still takes signals.
  if (inputEnded_ && deadline == TimePoint::max()) return false;
  InputEvent event = input_.next(deadline);
  switch (event.kind) {
    case InputEvent::Kind::kTimeout:
      return false;
    case InputEvent::Kind::kEnd:
      inputEnded_ = true;
      return false;
    case InputEvent::Kind::kBreak:
      breakPending_ = true;
      return true;
    case InputEvent::Kind::kTerminate:
      terminate_ = true;
      return true;
    case InputEvent::Kind::kKey:
      break;
  }
  auto trap = traps_.find(event.key);
  if (trap == traps_.end()) {
    typeAhead_.push_back(std::move(event.key));
  } else if (!trap->second.pending) {
    // One mark per key: presses before its routine runs count as one.
    trap->second.pending = true;
    pendingKeys_.push_back(event.key);
  }
  return true;
}

void Keyboard::takeInArrived() {
  const TimePoint now = clock_.now();
  while (!breakPending_ && !terminate_ && takeIn(now)) {
  }
}

bool Keyboard::takeInOne() {
  if (inputEnded_) return false;
  if (idleHook_) idleHook_();
  while (!takeIn(TimePoint::max())) {
    if (inputEnded_) return false;
  }
  return true;
}

void Keyboard::throwIfBreak() {
  if (terminate_) throw TerminateRequested{};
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

std::deque<PcKey>::iterator Keyboard::nextRunnable() {
  // Routines run inside no other, except at the level that allows it.
  if (runningRoutines_ != 0 && runningRoutines_ != nestedDepth_) {
    return pendingKeys_.end();
  }
  // A running routine's mark waits until it has ended.
  return std::find_if(
      pendingKeys_.begin(), pendingKeys_.end(),
      [this](const PcKey& key) { return !traps_.at(key).running; });
}

void Keyboard::runPendingRoutines() {
  for (;;) {
    auto next = nextRunnable();
    if (next == pendingKeys_.end()) return;
    PcKey key = *next;
    pendingKeys_.erase(next);
    Trap& trap = traps_.at(key);
    trap.pending = false;
    runRoutine(trap);
  }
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

PcKey Keyboard::popTypeAhead() {
  PcKey key = std::move(typeAhead_.front());
  typeAhead_.pop_front();
  return key;
}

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
  if (idleHook_ && clock_.now() < deadline) idleHook_();
  // Presses that arrived before the wait are taken in even when the deadline
  // has passed already.
  do {
    takeIn(deadline);
    throwIfBreak();
  } while (clock_.now() < deadline);
}

void Keyboard::discardTypeAhead() {
  takeInArrived();
  typeAhead_.clear();
}

}  // namespace core
