// Key presses from standard input: decoded into PC keys when it is a terminal,
// taken as bytes when it is redirected; signals from the SignalWatch become
// Ctrl-Break and terminate events. Owned by the TerminalSession; called only
// from the program's thread. Its TimePoints are on the monotonic clock.
#pragma once

#include <poll.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/console/key_decoder.h"
#include "devices/signal_watch.h"
#include "platform/key_input.h"

namespace cwsuite {

class TerminalKeyInput final : public KeyInput {
 public:
  // `fd` is read (not owned). With a decoder the bytes are a terminal's keys;
  // without one they are redirected input ("\n" and "\r\n" are Enter).
  // watch and clock must outlive this object.
  TerminalKeyInput(int fd, std::optional<KeyDecoder> decoder,
                   SignalWatch& watch, Clock& clock);
  ~TerminalKeyInput() override;
  TerminalKeyInput(const TerminalKeyInput&) = delete;
  TerminalKeyInput& operator=(const TerminalKeyInput&) = delete;

  // Waits on the input, the signal pipe, the watched descriptors and a timer
  // set to `deadline` on the monotonic clock: one wake-up per wait, at the
  // deadline with the timer's precision (poll's own timeout has the
  // scheduler's slack). The descriptors stay in an epoll set between waits,
  // so a wait does not look at each of them; poll() takes the waits while
  // one of them cannot be in the set (a regular file as the input).
  InputEvent next(TimePoint deadline) override;
  // For a program that keys a line on the deadlines themselves (the
  // keyer): the timer wakes it a moment before each one and the clock's
  // absolute sleep takes it to the deadline, a second wake-up that keeps
  // the edges within tens of microseconds where a wake from idle can be
  // later.
  void setExactDeadlines(bool exact) { exactDeadlines_ = exact; }
  // The calling thread runs under a realtime policy: poll's own timeout
  // then has no slack, so it times the waits to the same wake as the timer,
  // without the timer's system call and descriptor in each wait.
  void setRealtime(bool realtime) { realtime_ = realtime; }

  // Also waits on `fd` (not owned; -1: none), beside one watched before
  // (the network port and a hand key): next() gives kReady while either can
  // be read. The last stretch before a deadline does not look at them.
  void watch(int fd);
  // No longer waits on `fd` (a hand key that has gone), which may then be
  // closed.
  void unwatch(int fd);

  // Called, in the program's thread, when SIGWINCH arrived.
  void setResizeHandler(std::function<void()> handler) {
    onResize_ = std::move(handler);
  }
  // Called, in the program's thread, when the process was continued after a
  // stop.
  void setContinueHandler(std::function<void()> handler) {
    onContinue_ = std::move(handler);
  }
  // Bytes read from a terminal pass through `filter` before the key decoder
  // (a hand key on the terminal's keys takes its own); empty for none.
  void setByteFilter(std::function<std::string(std::string_view)> filter) {
    filter_ = std::move(filter);
  }
  // Calls `alarm` once, in the program's thread, inside the first wait that
  // reaches `at`; the wait goes on. One alarm at a time: a new one replaces
  // the last.
  void setAlarm(TimePoint at, std::function<void()> alarm) {
    alarmAt_ = at;
    alarm_ = std::move(alarm);
  }
  // The signal that asked to terminate (SIGTERM or SIGHUP), 0 before one did.
  int terminateSignal() const { return terminateSignal_; }

 private:
  void readInput();
  void takeSignals();
  void takeBytes(const char* bytes, std::size_t n);
  void push(std::vector<InputEvent> events);

  // Sets the timer to `wake`; false when there is no timer.
  bool armTimer(TimePoint wake);

  // The descriptors a wait watches, in this order.
  enum Slot { kSignals, kTimer, kInput, kWatched0, kWatched1, kSlots };
  // Brings the epoll set to `fds`; false while one of them cannot be in it.
  bool syncEpoll(const pollfd (&fds)[kSlots]);
  // Takes the slot's descriptor out of the epoll set.
  void forget(int slot);

  int fd_;
  int timerFd_ = -1;  // a timerfd; -1: poll's timeout and a final sleep
  std::optional<KeyDecoder> decoder_;
  SignalWatch& watch_;
  Clock& clock_;
  std::deque<InputEvent> queue_;
  std::function<void()> onResize_;
  std::function<void()> onContinue_;
  std::function<std::string(std::string_view)> filter_;
  std::optional<TimePoint> alarmAt_;
  std::function<void()> alarm_;
  TimePoint lastByte_{};
  bool afterCarriageReturn_ = false;
  bool exactDeadlines_ = false;
  bool realtime_ = false;
  bool ended_ = false;
  bool endTold_ = false;
  int terminateSignal_ = 0;
  int watched_[2] = {-1, -1};
  int epollFd_ = -1;  // -1: every wait polls
  // What the epoll set holds in each slot, and a descriptor it refused there.
  int registered_[kSlots] = {-1, -1, -1, -1, -1};
  int refused_[kSlots] = {-1, -1, -1, -1, -1};
};

}  // namespace cwsuite
