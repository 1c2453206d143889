/*
 * Runs the key loop that shares one key line between the hand key, the network and the keyboard,
 * looked at in that order. A branch that has done its piece of work goes back to the top, so a
 * press or an exit request is seen before the next piece. While the console waits, its background
 * handler takes in contacts and network commands, and the abort check lets either of them break
 * into text being keyed. The ways out of the loop go through elements_.release().
 */
#include "linesend/keyer.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "linesend/keyer_texts.h"

namespace cwsuite::linesend {

namespace {
constexpr unsigned char kEscape = 27;
}  // namespace

Keyer::Keyer(const cwsuite::MorseAlphabet& alphabet, cwsuite::KeyingLine& line,
             cwsuite::ToneSound& sound, cwsuite::Clock& clock, KeyerConsole& console,
             cwsuite::Nanos step)
    : alphabet_(alphabet),
      clock_(clock),
      line_(line),
      sound_(sound),
      step_(step),
      console_(console),
      elements_(line, sound, clock, console, step),
      dialogs_(elements_, console, alphabet) {
  // Ctrl-Break while keying silences the side tone at once; the program ends
  // at the next element's key-down.
  console_.setBreakHandler([this] { elements_.silenceSideTone(); });
  // A hand key's press breaks into queued text as a network abort does.
  elements_.setAbortCheck([this] {
    // Both pointers are tested on every call, because the check is set before either session
    // exists and paddle_ is emptied again on the way out.
    return (session_ != nullptr && session_->abortNow()) ||
           (paddle_ != nullptr && paddle_->wantsLine());
  });
}

Keyer::~Keyer() = default;

void Keyer::listen(cwsuite::DatagramPort& port) {
  session_ = std::make_unique<NetworkSession>(elements_, console_, clock_, port);
  // Hands on settings made before listen(); the setters below do it for a session that already
  // exists, so either order works.
  session_->setDeviceChanger(changeDevice_);
  session_->setQueueLimit(queueLimit_);
  setBackground();
}

void Keyer::usePaddle(cwsuite::ContactInput& input, const PaddleChoice& choice,
                      std::function<void(int)> stopWatching) {
  // Only noted here: PaddleSession needs the key line's values, which startUp() reads.
  paddleInput_ = &input;
  paddleChoice_ = choice;
  stopWatching_ = std::move(stopWatching);
}

void Keyer::setBackground() {
  console_.setBackground(clock_, [this](cwsuite::TimePoint deadline) {
    bool work = false;
    if (paddle_) work = paddle_->take();
    // poll() stands first so that hand-key work does not skip it through short-circuiting.
    if (session_) work = session_->poll(deadline) || work;
    return work;
  });
}

void Keyer::servePaddle() { paddle_->serve(); }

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

void Keyer::keyTyped(const cwsuite::Lookup& found) {
  // The character has already been read, so keyWaiting() looks at what follows it. Without PTT
  // there is no tail to time and the spaces are waited out.
  const bool trailing = elements_.hasPtt() && nothingMoreToKey();
  if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
    elements_.keyWordGap();
  } else if (found.kind == cwsuite::Lookup::Kind::kRow) {
    elements_.keyCode(alphabet_.code(found.row), {}, trailing);
  }
}

Keyer::End Keyer::runKeyer() {
  // On every way out the hand key lets the line up before the keyer's own
  // release.
  struct DropPaddle {
    std::unique_ptr<PaddleSession>& paddle;
    ~DropPaddle() { paddle.reset(); }
  } dropPaddle{paddle_};
  try {
    startUp();
    if (paddleInput_ != nullptr) {
      paddle_ = std::make_unique<PaddleSession>(*paddleInput_, alphabet_, paddleChoice_, line_,
                                                elements_.lineValues(), sound_, clock_, elements_,
                                                console_, step_);
      paddle_->setGoneHandler(stopWatching_);
      setBackground();
    }
    for (;;) {
      if (paddle_ && (paddle_->wantsLine() || paddle_->take())) {
        servePaddle();
        continue;
      }
      // Tested before hasWork(), so queued work is not keyed once the exit is asked for.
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
        // PTT held by the network skips the tail and stays up while the loop waits.
        if (elements_.pttOn() && !elements_.pttHeld()) {
          elements_.holdPttTail([this] { return nothingMoreToKey(); });
          continue;
        }
        // Without the network the end of the input still ends the run.
        if ((session_ || (paddle_ && !paddle_->gone())) &&
            console_.waitForKeyOrWork(session_ == nullptr)) {
          continue;
        }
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
        // Only this character is given up. With the deadline at 2.0 s and the clock at 2.3 s,
        // counting goes on from 2.3 s; a deadline still ahead is kept.
        elements_.catchUp();
      }
      // Reached after an abort too, since Aborted is caught above; a break goes straight to the
      // outer handlers.
      if (session_) session_->endKeying();
    }
  } catch (const cwsuite::BreakRequested&) {
    // A transmitter must not stay keyed: the line goes up before the report.
    paddle_.reset();
    elements_.release();
    console_.write(kBreakReport);
    return End::kBreak;
  } catch (const cwsuite::InputEnded&) {
    // Done by hand because dropPaddle stands outside the try block and would act only after this
    // handler's release().
    paddle_.reset();
    elements_.release();
    console_.write("\n");
    return End::kInputEnded;
  } catch (...) {
    paddle_.reset();
    elements_.release();
    throw;
  }
}

}  // namespace cwsuite::linesend
