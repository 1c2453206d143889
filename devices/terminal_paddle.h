// A hand key on the terminal's own keys, under the kitty keyboard protocol
// (kitty, foot, WezTerm, Ghostty and others): the protocol's flags "report
// event types" and "report all keys as escape codes" are pushed, so that the
// two Ctrl keys (or the keys chosen) report their presses and releases; the
// other keys reach the program's key decoder as a terminal without the
// protocol sends them. A terminal that does not answer the protocol's query
// is refused: a keyer that hears only presses would be no keyer.
//
// The bytes are read by the session's key input (the keyboard), which hands
// them through the filter; next() waits on standard input and returns, woken,
// when bytes wait there, for the caller to read its keyboard. Press times are
// those of reading. Made after the session (the flags are pushed on the
// screen it shows) and destroyed before it. Program thread only.
#pragma once

#include "core/paddle/kitty_terminal_filter.h"
#include "devices/terminal_session.h"
#include "platform/contact_input.h"

namespace cwsuite {

inline constexpr std::chrono::milliseconds kTerminalAnswerTime{1500};

class TerminalPaddle final : public ContactInput {
 public:
  // Takes the protocol on and asks the terminal; the answer is awaited at
  // the first next(), inside the run, so that Ctrl-C and SIGTERM meanwhile
  // end it as ever.
  TerminalPaddle(TerminalSession& session, KittyContactMap keys, Clock& clock);
  // The flags taken off; the keys decoded as before.
  ~TerminalPaddle() override;
  TerminalPaddle(const TerminalPaddle&) = delete;
  TerminalPaddle& operator=(const TerminalPaddle&) = delete;

  // The first call waits up to kTerminalAnswerTime for the terminal's
  // answers and throws UsageError when it does not speak the protocol (the
  // flags taken off again first), BreakRequested or TerminateRequested when
  // Ctrl-C or a terminating signal comes meanwhile.
  ContactRead next(TimePoint deadline) override;
  int readableDescriptor() const override { return ready_; }
  // Standard input is watched already.
  void wakeOn(int) override {}
  // Awaits the answers now, as the first next() would (once; it throws as
  // next() does), for a program that asks before its first screen.
  void awaitAnswer();

 private:
  void leave() noexcept;
  // The contacts waiting are signalled on ready_, or it is cleared.
  void signalContacts() noexcept;

  TerminalSession& session_;
  Clock& clock_;
  KittyTerminalFilter filter_;
  int ready_ = -1;  // an eventfd
  bool signalled_ = false;
  bool on_ = false;
  bool answered_ = false;
  TimePoint answerDeadline_{};
};

}  // namespace cwsuite
