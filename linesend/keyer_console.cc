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
    : keys_(keys), out_(out) {}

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
  if (!typeAhead_.empty()) {
    core::InputEvent event = std::move(typeAhead_.front());
    typeAhead_.pop_front();
    return event;
  }
  for (;;) {
    if (ended_) return {Kind::kEnd, {}};
    idle_ = true;
    core::InputEvent event = keys_.next(core::TimePoint::max());
    switch (event.kind) {
      case Kind::kTimeout:
        continue;
      case Kind::kTerminate:
        throw core::TerminateRequested{};
      case Kind::kEnd:
        ended_ = true;
        break;
      case Kind::kKey:
      case Kind::kBreak:
        break;
    }
    return event;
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

void KeyerConsole::takeInputUntil(core::TimePoint deadline) {
  for (;;) {
    core::InputEvent event = keys_.next(deadline);
    switch (event.kind) {
      case Kind::kTimeout:
        return;
      case Kind::kTerminate:
        throw core::TerminateRequested{};
      case Kind::kEnd:
        // Later waits still take signals until their deadline.
        if (std::exchange(ended_, true)) continue;
        break;
      case Kind::kBreak:
        typeAhead_.push_back(std::move(event));
        if (onBreak_) onBreak_();
        continue;
      case Kind::kKey:
        break;
    }
    typeAhead_.push_back(std::move(event));
  }
}

bool KeyerConsole::breakPending() const {
  return std::any_of(
      typeAhead_.begin(), typeAhead_.end(),
      [](const core::InputEvent& e) { return e.kind == Kind::kBreak; });
}

bool KeyerConsole::takeIdleMark() { return std::exchange(idle_, false); }

}  // namespace linesend
