#include "linesend/keyer_console.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ostream>
#include <system_error>
#include <utility>

#include "core/console/keyboard.h"
#include "core/console/line_input.h"

namespace linesend {

using Kind = core::InputEvent::Kind;

KeyerConsole::KeyerConsole(core::KeyInput& keys, std::ostream& out)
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

core::InputEvent KeyerConsole::nextEvent() {
  for (;;) {
    if (std::optional<core::InputEvent> event = typeAhead_.pop()) {
      return *event;
    }
    if (typeAhead_.ended()) return {Kind::kEnd, {}};
    idle_ = true;
    if (typeAhead_.takeIn(core::TimePoint::max()) == Kind::kTerminate) {
      throw core::TerminateRequested{};
    }
  }
}

std::optional<unsigned char> KeyerConsole::readKey() {
  const core::InputEvent event = nextEvent();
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
  core::LineEditor editor([this](std::string_view echo) { write(echo); });
  for (;;) {
    const core::InputEvent event = nextEvent();
    if (event.kind == Kind::kBreak) throw core::BreakRequested{};
    if (event.kind == Kind::kEnd) {
      // A last line without its Enter still counts; nothing typed does not.
      std::optional<std::string> rest = editor.feed(core::PcKey("\r"));
      if (!rest || rest->empty()) throw core::InputEnded{};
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
    const core::NumberField field = core::parseNumberField(readLine());
    if (field.status == core::NumberField::Status::kOk &&
        std::isfinite(field.value)) {
      return field.value;
    }
    if (field.status == core::NumberField::Status::kOverflow) {
      writeLine("Overflow");
    }
    writeLine("?Redo from start");
  }
}

void KeyerConsole::takeInputUntil(core::TimePoint deadline,
                                  bool interruptible) {
  // After the end of the input the wait still takes signals until the
  // deadline.
  for (;;) {
    const core::TimePoint until =
        poll_ ? std::min(deadline, clock_->now() + slice_) : deadline;
    switch (typeAhead_.takeIn(until)) {
      case Kind::kTimeout:
        if (poll_) {
          const bool work = poll_();
          if (until < deadline && !(work && interruptible)) continue;
        }
        return;
      case Kind::kTerminate:
        throw core::TerminateRequested{};
      case Kind::kBreak:
        if (onBreak_) onBreak_();
        break;
      case Kind::kEnd:
      case Kind::kKey:
        break;
    }
  }
}

void KeyerConsole::setBackground(core::Clock& clock, core::Nanos slice,
                                 core::Nanos idleSlice,
                                 std::function<bool()> poll) {
  clock_ = &clock;
  slice_ = slice;
  idleSlice_ = idleSlice;
  poll_ = std::move(poll);
}

bool KeyerConsole::waitForKeyOrWork() {
  if (!poll_) return false;
  for (;;) {
    if (poll_()) return true;
    if (!typeAhead_.empty()) return false;
    idle_ = true;
    // After the end of the input the port is still served; signals still
    // come through a wait with a deadline.
    if (typeAhead_.takeIn(clock_->now() + idleSlice_) == Kind::kTerminate) {
      throw core::TerminateRequested{};
    }
  }
}

bool KeyerConsole::breakPending() const { return typeAhead_.holdsBreak(); }

bool KeyerConsole::takeIdleMark() { return std::exchange(idle_, false); }

}  // namespace linesend
