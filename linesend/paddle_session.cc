#include "linesend/paddle_session.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/console/keyboard.h"

namespace cwsuite::linesend {
namespace {

// Quiet this many dots after the last key-up, the key's turn is over.
constexpr int kQuietDots = 7;

cwsuite::HandKeySettings settingsOf(const PaddleChoice& choice, cwsuite::KeyerTimes times) {
  cwsuite::HandKeySettings settings;
  settings.mode = choice.mode;
  settings.swap = choice.swap;
  settings.filter.debounce = choice.debounce;
  settings.times = times;
  return settings;
}

}  // namespace

PaddleSession::PaddleSession(cwsuite::ContactInput& input, const cwsuite::MorseAlphabet& alphabet,
                             const PaddleChoice& choice, cwsuite::KeyingLine& line,
                             cwsuite::KeyLineValues values, cwsuite::ToneSound& sound,
                             cwsuite::Clock& clock, ElementKeyer& elements, KeyerConsole& console,
                             cwsuite::Nanos step)
    : held_(input, clock),
      clock_(clock),
      elements_(elements),
      console_(console),
      step_(step),
      key_(held_, clock, alphabet, settingsOf(choice, timesNow()), &line, values, &sound),
      descriptor_(input.readableDescriptor()) {
  // While the key has the line its waits are the keyer's: typed keys go on
  // into the type-ahead, and Ctrl-C or a terminating signal ends the keying
  // at once (the line goes up as the session is dropped).
  held_.setWait([this](cwsuite::TimePoint until) {
    console_.waitBeside(until);
    if (console_.breakPending()) throw cwsuite::BreakRequested{};
  });
}

cwsuite::KeyerTimes PaddleSession::timesNow() const {
  // The keyer's own element lengths at its present rate and weighting.
  const ElementSteps steps = elements_.elementSteps();
  return {step_ * steps.dot, step_ * steps.dash, step_ * steps.space};
}

bool PaddleSession::take() {
  if (gone_) return false;
  // While serving, whatever arrived is work (a release ends a mark); else
  // only a press (or the input's end) wants the line.
  const bool arrived = held_.takeIn() > 0;
  return serving_ ? arrived : held_.pressWaiting();
}

void PaddleSession::serve() {
  // PTT goes up with its lead first; the key's first element starts after.
  struct Serving {
    bool& on;
    explicit Serving(bool& flag) : on(flag) { on = true; }
    ~Serving() { on = false; }
  } serving{serving_};
  elements_.raisePtt();
  held_.holdUntil(clock_.now());
  key_.setTimes(timesNow());
  key_.setToneHertz(elements_.toneHertz());
  key_.beginAfresh();
  // The quiet that ends the key's turn counts in unweighted dots.
  const cwsuite::Nanos dot = step_ * static_cast<std::int64_t>(elements_.timing().dotSteps);
  while (!key_.gone()) {
    const cwsuite::TimePoint now = clock_.now();
    const cwsuite::TimePoint quiet = key_.lastKeyUp() + kQuietDots * dot;
    const bool active = key_.busy() || held_.pending();
    // PTT's tail runs out while the key is quiet, as after typed text.
    const cwsuite::TimePoint tailEnd = key_.lastKeyUp() + elements_.pttTail();
    const bool tailRuns = !active && elements_.pttOn() && !elements_.pttHeld();
    if (tailRuns && now >= tailEnd) elements_.dropPtt();
    if (!active && now >= quiet) break;
    // While it keys, the key is looked at again every dot, so that its
    // quiet (and PTT's tail) is noticed within one.
    cwsuite::TimePoint until = active ? now + dot : std::min(quiet, now + dot);
    if (tailRuns && tailEnd > now) until = std::min(until, tailEnd);
    key_.serveUntil(until);
    show();
  }
  key_.beginAfresh();
  show();
  if (midLine_) {
    console_.writeLine("");
    midLine_ = false;
  }
  if (key_.gone() && !gone_) {
    gone_ = true;
    if (onGone_) onGone_(descriptor_);
  }
  // PTT's tail counts from the key's last key-up; typed text keys from now.
  elements_.noteKeyUp(key_.lastKeyUp());
  elements_.catchUp();
}

void PaddleSession::show() {
  const std::string text = key_.takeText();
  if (!text.empty()) {
    console_.write(text);
    midLine_ = true;
  }
  for (const std::string& notice : key_.takeNotices()) {
    if (midLine_) console_.writeLine("");
    midLine_ = false;
    console_.writeLine(notice);
  }
}

}  // namespace cwsuite::linesend
