/*
 * Sets up the terminal's key protocol, passes the session's incoming bytes through a filter that
 * picks out the hand key's contacts, and gives those out one at a time. Contacts are queued only
 * while the session's key input is being read, which runs the callback set in the constructor.
 * next() itself just waits on standard input, so its caller must read the keyboard between calls.
 * An eventfd mirrors whether contacts are queued.
 */
#include "devices/terminal_paddle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "core/console/keyboard.h"
#include "core/system/errors.h"
#include "devices/descriptor_wait.h"

namespace cwsuite {
namespace {

constexpr std::chrono::milliseconds kAnswerSlice{10};

void writeAll(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

TerminalPaddle::TerminalPaddle(TerminalSession& session, KittyContactMap keys, Clock& clock)
    : session_(session), clock_(clock), filter_(keys) {
  ready_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (ready_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  // In place before the query goes out, so the terminal's answers meet the filter and not the key
  // decoder alone.
  session_.setKeyFilter([this](std::string_view bytes) {
    std::string passed = filter_.feed(bytes, clock_.now());
    signalContacts();
    return passed;
  });
  on_ = true;
  writeAll(kittyEnableAndQuery());
  answerDeadline_ = clock_.now() + kTerminalAnswerTime;
}

// The eventfd holds one mark for the whole queue, not one per contact: with two queued, taking the
// first leaves it readable and taking the second clears it.
void TerminalPaddle::signalContacts() noexcept {
  const bool waiting = !filter_.contacts().empty();
  if (waiting == signalled_ || ready_ < 0) return;
  std::uint64_t value = 1;
  if (waiting) {
    if (write(ready_, &value, sizeof value) == sizeof value) signalled_ = true;
  } else {
    (void)!read(ready_, &value, sizeof value);
    signalled_ = false;
  }
}

void TerminalPaddle::awaitAnswer() {
  if (answered_) return;
  // Set before the wait, so a call after one that threw returns at once instead of waiting again.
  answered_ = true;
  // Every terminal answers the device attributes; one that speaks the
  // protocol answers its query first.
  while (!filter_.attributesAnswered() && clock_.now() < answerDeadline_) {
    // Other keys typed meanwhile are dropped.
    // The answers give the key input no key to return on: it is asked in
    // short slices (for the answer time at most, once).
    const InputEvent event =
        session_.keys().next(std::min(answerDeadline_, clock_.now() + kAnswerSlice));
    if (event.kind == InputEvent::Kind::kBreak) throw BreakRequested{};
    if (event.kind == InputEvent::Kind::kTerminate) throw TerminateRequested{};
  }
  if (!filter_.flagsAnswered()) {
    leave();
    throw UsageError(
        "--paddle=terminal: this terminal does not answer the kitty keyboard "
        "protocol, so it cannot report key releases; use a terminal that speaks it "
        "(kitty, foot, WezTerm, Ghostty) or another --paddle");
  }
}

TerminalPaddle::~TerminalPaddle() {
  // Removes the callback, which uses ready_ and this object, before the descriptor is closed.
  leave();
  if (ready_ >= 0) close(ready_);
}

void TerminalPaddle::leave() noexcept {
  // The protocol is taken off once, even when a refusal in awaitAnswer() is followed by the
  // destructor.
  if (!on_) return;
  on_ = false;
  writeAll(kittyDisable());
  session_.setKeyFilter({});
}

ContactRead TerminalPaddle::next(TimePoint deadline) {
  if (!answered_) awaitAnswer();
  while (true) {
    // Queued contacts go out before any wait, even when the deadline has passed.
    if (!filter_.contacts().empty()) {
      const ContactEvent event = filter_.contacts().front();
      filter_.contacts().pop_front();
      signalContacts();
      return {ContactRead::Kind::kEvent, event, {}};
    }
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = waitForDescriptors({&fd, 1}, deadline, clock_);
    // The deadline is absolute, so retrying after a signal does not lengthen the wait.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {ContactRead::Kind::kGone, {}, "cannot wait for the terminal"};
    // Bytes wait (or the deadline passed): the caller's keyboard reads them.
    return {};
  }
}

}  // namespace cwsuite
