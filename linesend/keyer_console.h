// The keyer's console: plain output that scrolls, keys read without echo from
// a type-ahead buffer, and the numeric line input of its prompts. Input that
// arrives while the keyer keys is taken into the buffer in the order typed.
// Program thread only; keys and out must outlive this object.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/console/type_ahead.h"
#include "platform/clock.h"
#include "platform/key_input.h"

namespace cwsuite::linesend {

inline constexpr unsigned char kBreakCharacter = 3;
// After the end of the input, a wait for work wakes this often (for signals
// it needs a deadline); the network's datagrams wake it at once.
inline constexpr cwsuite::Nanos kEndedInputGuard = std::chrono::seconds(60);
// The last stretch of a wait in which the network port is not looked at:
// what waits there is taken after the deadline, which is kept.
inline constexpr cwsuite::Nanos kLookMargin = std::chrono::microseconds(300);

// The same class serves the program (a TerminalSession's keys, stdout) and
// the tests (scripted keys on a manual clock, a string stream).
class KeyerConsole {
 public:
  KeyerConsole(cwsuite::KeyInput& keys, std::ostream& out);

  // The next step count starts from now, as after the operator's idle time
  // (a stop and continue).
  void restartTimeline() { idle_ = true; }
  // Written and flushed at once; both throw std::system_error when the
  // output cannot be written.
  void write(std::string_view text);
  void writeLine(std::string_view text);

  // Waits for the next key, the type-ahead first, and returns its character:
  // 0 for a key without one, 3 for Ctrl-Break. nullopt once the input has
  // ended and nothing waits. Throws cwsuite::TerminateRequested.
  std::optional<unsigned char> readKey();

  // Writes the prompt, echoes and edits the typed line, ends it on Enter and
  // returns its number (0 for an empty answer). An unreadable answer gets
  // "?Redo from start" ("Overflow" first for one too large) and the prompt
  // again. Throws cwsuite::BreakRequested for Ctrl-Break, cwsuite::InputEnded when
  // the input ends before a line does, cwsuite::TerminateRequested.
  float readNumber(std::string_view prompt);

  // Takes input into the type-ahead until `deadline`, then returns. A
  // Ctrl-Break runs the break handler the moment it arrives. With a
  // background poll set, the poll runs whenever the input says its watched
  // source is ready, and an `interruptible` wait returns early once the poll
  // asks it to. Throws cwsuite::TerminateRequested.
  void takeInputUntil(cwsuite::TimePoint deadline, bool interruptible = false) {
    takeInput(deadline, interruptible, false);
  }
  // The same, interruptible, returning at a Ctrl-Break too (after its
  // handler): the hand key's wait, which a stop ends at once.
  void waitBeside(cwsuite::TimePoint deadline) { takeInput(deadline, true, true); }

  // The poll run when the key input's watched source (the network keyer's
  // port) is ready, and more than kLookMargin before the wait's deadline: it
  // takes a bounded share of what waits, ending by the deadline it is given
  // where it can, and returns true when it has work for the keyer.
  void setBackground(cwsuite::Clock& clock,
                     std::function<bool(cwsuite::TimePoint)> poll);
  // Waits for the operator until a key (or Ctrl-Break) waits, the input has
  // ended, or the poll has work. True for the poll's work. Without a
  // background poll it returns false at once; with `endEnds`, also once the
  // input has ended. Throws cwsuite::TerminateRequested.
  bool waitForKeyOrWork(bool endEnds = false);
  bool keyWaiting() const { return !typeAhead_.empty(); }
  bool inputEnded() const { return typeAhead_.ended(); }
  void setBreakHandler(std::function<void()> handler) {
    onBreak_ = std::move(handler);
  }

  // A Ctrl-Break waits in the type-ahead, not read yet.
  bool breakPending() const;
  // True once since the console last waited for the operator (a key or a
  // line): time spent there is no part of any keying.
  bool takeIdleMark();

 private:
  // Flushes; throws std::system_error when the output cannot be written.
  void flush();
  // The next event, the type-ahead first; waits for the operator otherwise.
  // Never kTimeout; kEnd once the input has ended.
  cwsuite::InputEvent nextEvent();
  std::string readLine();
  void takeInput(cwsuite::TimePoint deadline, bool interruptible, bool breakReturns);

  // Keys and Ctrl-Breaks in the order typed.
  cwsuite::TypeAhead typeAhead_;
  std::ostream& out_;
  std::function<void()> onBreak_;
  cwsuite::Clock* clock_ = nullptr;
  std::function<bool(cwsuite::TimePoint)> poll_;
  bool idle_ = true;
};

}  // namespace cwsuite::linesend
