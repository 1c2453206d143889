#include "linesend/keyer.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "linesend/keyer_texts.h"

namespace linesend {

namespace {
constexpr unsigned char kEscape = 27;
}  // namespace

Keyer::Keyer(const core::MorseAlphabet& alphabet, core::KeyingLine& line,
             core::ToneSound& sound, core::Clock& clock, KeyerConsole& console,
             core::Nanos step)
    : alphabet_(alphabet),
      clock_(clock),
      console_(console),
      elements_(line, sound, clock, console, step),
      dialogs_(elements_, console, alphabet) {
  // Ctrl-Break while keying silences the side tone at once; the program ends
  // at the next element's key-down.
  console_.setBreakHandler([this] { elements_.silenceSideTone(); });
  elements_.setAbortCheck(
      [this] { return session_ != nullptr && session_->abortNow(); });
}

Keyer::~Keyer() = default;

void Keyer::listen(core::DatagramPort& port) {
  session_ = std::make_unique<NetworkSession>(elements_, console_, clock_, port);
  session_->setDeviceChanger(changeDevice_);
  session_->setQueueLimit(queueLimit_);
  console_.setBackground(clock_, [this](core::TimePoint deadline) {
    return session_->poll(deadline);
  });
}

void Keyer::setDeviceChanger(std::function<bool(const std::string&)> changer) {
  changeDevice_ = std::move(changer);
  if (session_) session_->setDeviceChanger(changeDevice_);
}

void Keyer::setQueueLimit(std::size_t bytes) {
  queueLimit_ = bytes;
  if (session_) session_->setQueueLimit(bytes);
}

void Keyer::startUp() {
  elements_.startUp();
  for (int i = 0; i < kEmptyLinesBeforeBanner; ++i) console_.writeLine("");
  for (std::string_view line : kBanner) console_.writeLine(line);
}

bool Keyer::nothingMoreToKey() const {
  return (session_ == nullptr || !session_->hasWork()) &&
         !console_.keyWaiting();
}

void Keyer::keyTyped(const core::Lookup& found) {
  const bool trailing = elements_.hasPtt() && nothingMoreToKey();
  if (found.kind == core::Lookup::Kind::kWordGap) {
    elements_.keyWordGap();
  } else if (found.kind == core::Lookup::Kind::kRow) {
    elements_.keyCode(alphabet_.code(found.row), {}, trailing);
  }
}

Keyer::End Keyer::runKeyer() {
  try {
    startUp();
    for (;;) {
      if (session_ && session_->exitRequested()) {
        elements_.release();
        if (session_->droppedTexts() > 0) {
          console_.writeLine(std::to_string(session_->droppedTexts()) +
                             std::string(kDroppedReport));
        }
        return End::kEndCommand;
      }
      if (session_ && session_->hasWork()) {
        session_->keyNext();
        continue;
      }
      if (!console_.keyWaiting()) {
        if (elements_.pttOn() && !elements_.pttHeld()) {
          elements_.holdPttTail([this] { return nothingMoreToKey(); });
          continue;
        }
        if (session_ && console_.waitForKeyOrWork()) continue;
      }
      const std::optional<unsigned char> c = console_.readKey();
      if (!c) {
        elements_.release();
        return End::kInputEnded;
      }
      if (*c == kEscape) {
        if (!dialogs_.commandDialog()) {
          elements_.release();
          return End::kEndCommand;
        }
        continue;
      }
      if (session_) session_->beginKeying();
      try {
        keyTyped(alphabet_.lookupCharacter(*c));
      } catch (const ElementKeyer::Aborted&) {
      }
      if (session_) session_->endKeying();
    }
  } catch (const core::BreakRequested&) {
    // A transmitter must not stay keyed: the line goes up before the report.
    elements_.release();
    console_.write(kBreakReport);
    return End::kBreak;
  } catch (const core::InputEnded&) {
    elements_.release();
    console_.write("\n");
    return End::kInputEnded;
  } catch (...) {
    elements_.release();
    throw;
  }
}

}  // namespace linesend
