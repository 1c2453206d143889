// Key presses from standard input: decoded into PC keys when it is a terminal,
// taken as bytes when it is redirected; signals from the SignalWatch become
// Ctrl-Break and terminate events. Owned by the TerminalSession; called only
// from the program's thread. Its TimePoints are on the monotonic clock.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "core/console/key_decoder.h"
#include "devices/signals.h"
#include "platform/key_input.h"

namespace core {

class TerminalKeyInput final : public KeyInput {
 public:
  // `fd` is read (not owned). With a decoder the bytes are a terminal's keys;
  // without one they are redirected input ("\n" and "\r\n" are Enter).
  // watch and clock must outlive this object.
  TerminalKeyInput(int fd, std::optional<KeyDecoder> decoder,
                   SignalWatch& watch, Clock& clock);

  // Waits with poll() on the input, the signal pipe and the watched
  // descriptor until `deadline`.
  InputEvent next(TimePoint deadline) override;

  // Also waits on `fd` (not owned; -1: none): next() gives kReady while it
  // can be read. The last stretch before a deadline does not look at it.
  void watch(int fd) { watched_ = fd; }

  // Called, in the program's thread, when SIGWINCH arrived.
  void setResizeHandler(std::function<void()> handler) {
    onResize_ = std::move(handler);
  }
  // Called, in the program's thread, when the process was continued after a
  // stop.
  void setContinueHandler(std::function<void()> handler) {
    onContinue_ = std::move(handler);
  }
  // The signal that asked to terminate (SIGTERM or SIGHUP), 0 before one did.
  int terminateSignal() const { return terminateSignal_; }

 private:
  void readInput();
  void takeSignals();
  void takeBytes(const char* bytes, std::size_t n);
  void push(std::vector<InputEvent> events);

  int fd_;
  std::optional<KeyDecoder> decoder_;
  SignalWatch& watch_;
  Clock& clock_;
  std::deque<InputEvent> queue_;
  std::function<void()> onResize_;
  std::function<void()> onContinue_;
  TimePoint lastByte_{};
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
  bool endTold_ = false;
  int terminateSignal_ = 0;
  int watched_ = -1;
};

}  // namespace core
