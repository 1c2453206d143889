#include "linesend/keyer_console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ostream>
#include <system_error>
#include <utility>

#include "core/console/keyboard.h"
#include "core/console/line_editor.h"

namespace cwsuite::linesend {

using Kind = cwsuite::InputEvent::Kind;

KeyerConsole::KeyerConsole(cwsuite::KeyInput& keys, std::ostream& out)
    : typeAhead_(keys), out_(out) {}

void KeyerConsole::write(std::string_view text) {
  out_ << text;
  flush();
}

void KeyerConsole::writeLine(std::string_view text) {
  out_ << text << '\n';
  flush();
}

void KeyerConsole::flush() {
  out_.flush();
  // The output lost (a full disk, a closed reader with SIGPIPE ignored): the
  // run ends rather than going on unseen.
  if (!out_) {
    const int error = errno;
    out_.clear();
    throw std::system_error(error, std::generic_category(),
                            "cannot write the standard output");
  }
}

cwsuite::InputEvent KeyerConsole::nextEvent() {
  for (;;) {
    if (std::optional<cwsuite::InputEvent> event = typeAhead_.pop()) {
      return *event;
    }
    if (typeAhead_.ended()) return {Kind::kEnd, {}};
    idle_ = true;
    if (typeAhead_.takeIn(cwsuite::TimePoint::max()) == Kind::kTerminate) {
      throw cwsuite::TerminateRequested{};
    }
  }
}

std::optional<unsigned char> KeyerConsole::readKey() {
  const cwsuite::InputEvent event = nextEvent();
  switch (event.kind) {
    case Kind::kKey:
      // A cursor or function key gives character 0 (and its scan code).
      return static_cast<unsigned char>(event.key.empty() ? 0 : event.key[0]);
    case Kind::kBreak:
      return kBreakCharacter;
    default:
      return std::nullopt;
  }
}

std::string KeyerConsole::readLine() {
  cwsuite::LineEditor editor([this](std::string_view echo) { write(echo); });
  for (;;) {
    const cwsuite::InputEvent event = nextEvent();
    if (event.kind == Kind::kBreak) throw cwsuite::BreakRequested{};
    if (event.kind == Kind::kEnd) {
      // A last line without its Enter still counts; nothing typed does not.
      std::optional<std::string> rest = editor.feed(cwsuite::PcKey("\r"));
      if (!rest || rest->empty()) throw cwsuite::InputEnded{};
      write("\n");
      return *rest;
    }
    if (std::optional<std::string> line = editor.feed(event.key)) {
      write("\n");
      return *line;
    }
  }
}

float KeyerConsole::readNumber(std::string_view prompt) {
  for (;;) {
    write(prompt);
    const cwsuite::NumberField field = cwsuite::parseNumberField(readLine());
    if (field.status == cwsuite::NumberField::Status::kOk &&
        std::isfinite(field.value)) {
      return field.value;
    }
    if (field.status == cwsuite::NumberField::Status::kOverflow) {
      writeLine("Overflow");
    }
    writeLine("?Redo from start");
  }
}

void KeyerConsole::takeInput(cwsuite::TimePoint deadline, bool interruptible,
                             bool breakReturns) {
  // After the end of the input the wait still takes signals until the
  // deadline.
  for (;;) {
    switch (typeAhead_.takeIn(deadline)) {
      case Kind::kTimeout:
        return;
      case Kind::kReady:
        if (poll_) {
          // Near the deadline the port is left for after it: the last
          // stretch is slept out on the clock.
          if (clock_->now() + kLookMargin >= deadline) {
            clock_->sleepUntil(deadline);
            return;
          }
          // One bounded look at the port: the deadline is checked after it,
          // so a stream of datagrams cannot hold the wait past it.
          const bool work = poll_(deadline);
          if ((work && interruptible) || clock_->now() >= deadline) return;
        }
        break;
      case Kind::kTerminate:
        throw cwsuite::TerminateRequested{};
      case Kind::kBreak:
        if (onBreak_) onBreak_();
        if (breakReturns) return;
        break;
      case Kind::kEnd:
      case Kind::kKey:
        break;
    }
  }
}

void KeyerConsole::setBackground(cwsuite::Clock& clock,
                                 std::function<bool(cwsuite::TimePoint)> poll) {
  clock_ = &clock;
  poll_ = std::move(poll);
}

bool KeyerConsole::waitForKeyOrWork(bool endEnds) {
  if (!poll_) return false;
  for (;;) {
    if (poll_(cwsuite::TimePoint::max())) return true;
    if (!typeAhead_.empty() || (endEnds && typeAhead_.ended())) return false;
    idle_ = true;
    // The port wakes the wait. After the end of the input a wait needs a
    // deadline to go on taking signals: a long one, so idle costs nothing.
    const cwsuite::TimePoint until = typeAhead_.ended()
                                      ? clock_->now() + kEndedInputGuard
                                      : cwsuite::TimePoint::max();
    if (typeAhead_.takeIn(until) == Kind::kTerminate) {
      throw cwsuite::TerminateRequested{};
    }
  }
}

bool KeyerConsole::breakPending() const { return typeAhead_.holdsBreak(); }

bool KeyerConsole::takeIdleMark() { return std::exchange(idle_, false); }

}  // namespace cwsuite::linesend
