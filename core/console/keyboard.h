// The keyboard of the practice programs: a type-ahead buffer (TypeAhead) fed
// from a KeyInput, key traps served at step boundaries, and Ctrl-Break.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/console/type_ahead.h"
#include "platform/key_input.h"
#include "platform/waiter.h"

namespace cwsuite {

// Thrown at a step boundary or inside a wait once Ctrl-Break was pressed.
struct BreakRequested {};
// Thrown when the program waits for a key or a line that a redirected input
// can no longer give: the run ends cleanly.
struct InputEnded {};
// Thrown when SIGTERM or SIGHUP arrived.
struct TerminateRequested {};

// Owned by the program; called only from the program's thread.
// input and clock must outlive this object.
class Keyboard final : public Waiter {
 public:
  Keyboard(Clock& clock, KeyInput& input);

  // Binds `key` to `routine` and switches its trap on: from now on presses of
  // that key set its pending mark and never reach poll(), waitKey() or a line.
  // everyPress: each press runs the routine once (not one run for all the
  // presses before it runs), and the routine runs inside the waits too, as
  // soon as the press is taken in, not only at the next step boundary.
  void armTrap(const PcKey& key, std::function<void()> routine,
               bool everyPress = false);

  // A step boundary: throws BreakRequested if Ctrl-Break is pending, then runs
  // the routines whose marks are set, one after another, each to its end.
  // A routine never runs inside itself, and none runs inside another one
  // except while an AllowNestedTraps object lives (the pause's key wait).
  void stepBoundary();

  // The key reader that polls: takes in what has arrived without waiting and
  // returns the first waiting key, or "" when none waits.
  PcKey poll();
  // Waits for a key without echo and returns it; arrivals of trapped keys and
  // Ctrl-Break are served meanwhile. Throws InputEnded at the end of input.
  PcKey waitKey();
  // For loops that poll until a key comes (the pause): blocks until something
  // arrives, then returns the first waiting key, or "" when only a trapped key
  // arrived (run stepBoundary() and call again). Throws InputEnded once the
  // input has ended and no key waits.
  PcKey pollWait();
  // Waiter: returns at `deadline`, taking key presses in meanwhile; throws
  // BreakRequested when Ctrl-Break arrives during the wait.
  void waitUntil(TimePoint deadline) override;
  // Drops the keys waiting in the type-ahead buffer.
  void discardTypeAhead();
  // True once the input has ended (redirected input at its end).
  bool inputEnded() const { return typeAhead_.ended(); }

  // Called before each blocking wait on the input, so the terminal can be
  // brought up to date with the screen model.
  void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
  // The hook then runs `delay()` after the wait that calls for it starts, in
  // that wait or a later one (a wait before it runs keeps the first time):
  // the terminal shows what was written when the sound laid by then is
  // heard. Unset or zero: at the start of the wait. `delay` must outlive
  // this object or be reset.
  void setIdleHookDelay(std::function<Nanos()> delay) {
    idleDelay_ = std::move(delay);
  }

  // While one lives, trap routines may run inside the routine that made it
  // (other keys only; a routine still never runs inside itself). The routines
  // run that way get no others inside them: only the maker's level nests.
  class AllowNestedTraps {
   public:
    explicit AllowNestedTraps(Keyboard& k) : k_(k), saved_(k.nestedDepth_) {
      k_.nestedDepth_ = k_.runningRoutines_;
    }
    ~AllowNestedTraps() { k_.nestedDepth_ = saved_; }
    AllowNestedTraps(const AllowNestedTraps&) = delete;
    AllowNestedTraps& operator=(const AllowNestedTraps&) = delete;

   private:
    Keyboard& k_;
    int saved_;
  };

 private:
  // Takes the first key of the type-ahead, which must not be empty.
  PcKey popTypeAhead();

  struct Trap {
    std::function<void()> routine;
    bool pending = false;
    bool running = false;
    bool everyPress = false;
  };
  // Takes one event in; returns false at the deadline or the input's end.
  bool takeIn(TimePoint deadline);
  // Takes in whatever has arrived already, without waiting.
  void takeInArrived();
  // Blocks until one event arrives; false when the input has ended.
  bool takeInOne();
  void throwIfBreak();
  // The first pending key whose routine may run now, or pendingKeys_.end().
  std::deque<PcKey>::iterator nextRunnable(bool inWaits = false);
  bool canRunPending() { return nextRunnable() != pendingKeys_.end(); }
  // inWaits: only the routines of every-press traps, from inside a wait.
  void runPendingRoutines(bool inWaits = false);
  // Inside a wait: every-press routines now, and the screen brought up to
  // date after them.
  void runInWait();
  void runRoutine(Trap& trap);
  // At the start of a blocking wait: the hook now, or its time set.
  void idle();
  // The delayed hook, once its time has come.
  void runDueHook();
  // The earlier of `deadline` and the delayed hook's time.
  TimePoint wakeBy(TimePoint deadline) const;

  Clock& clock_;
  // Keys not trapped; a Ctrl-Break sets breakPending_ instead.
  TypeAhead typeAhead_;
  std::map<PcKey, Trap> traps_;
  // Keys whose marks are set, in the order they were first pressed.
  std::deque<PcKey> pendingKeys_;
  std::function<void()> idleHook_;
  std::function<Nanos()> idleDelay_;
  std::optional<TimePoint> hookDue_;  // a delayed hook still to run
  int runningRoutines_ = 0;
  // Depth of running routines at which nesting is allowed; -1: nowhere.
  int nestedDepth_ = -1;
  bool breakPending_ = false;
};

}  // namespace cwsuite
