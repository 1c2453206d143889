/*
 * Turns typed characters and network commands into timed key-downs and key-ups on a line, with a
 * side tone and an optional PTT line around them. runKeyer() takes queued network work before
 * typed keys, and both end in keyElement(), which moves the shared deadline_ forward and waits for
 * it through the console. Those waits also poll the network, so takeCommand() can change timing,
 * the queue or the abort flags in the middle of an element. An abort travels up as Aborted, and
 * release() lifts the lines when the loop ends.
 */
#include "linesend/keyer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/console/keyboard.h"
#include "core/morse/elements.h"
#include "linesend/keyer_texts.h"

namespace linesend {

namespace {
constexpr unsigned char kEscape = 27;
}  // namespace

Keyer::Keyer(const core::MorseAlphabet& alphabet, core::KeyingLine& line,
             core::ToneSound& sound, core::Clock& clock, KeyerConsole& console,
             core::Nanos step)
    : alphabet_(alphabet),
      line_(line),
      sound_(sound),
      clock_(clock),
      console_(console),
      step_(step) {
  // Ctrl-Break while keying silences the side tone at once; the program ends
  // at the next element's key-down.
  console_.setBreakHandler([this] { silenceSideTone(); });
}

// The lead is kept a second time because a network command can overwrite ptt_.lead, and a reset
// puts this one back.
void Keyer::setPtt(const PttLine& ptt) {
  ptt_ = ptt;
  startLead_ = ptt.lead;
}

// The console keeps a callback into this Keyer, so it must not wait again once the Keyer or the
// port is gone.
void Keyer::listen(core::DatagramPort& port) {
  port_ = &port;
  console_.setBackground(clock_, kNetworkSlice, kNetworkIdleSlice,
                         [this] { return pollNetwork(); });
}

void Keyer::initLineValues() { values_ = core::initKeyingLine(line_); }

void Keyer::startUp() {
  initLineValues();
  if (ptt_.line != nullptr) {
    pttValues_ = core::initKeyingLine(*ptt_.line);
    // Puts PTT into its off state before anything is keyed.
    ptt_.line->writeLineControl(pttValues_.savedLineControl);
  }
  timing_.keyingRate = 25;
  timing_.weightFactor = 1;
  for (int i = 0; i < kEmptyLinesBeforeBanner; ++i) console_.writeLine("");
  for (std::string_view line : kBanner) console_.writeLine(line);
  computeKeyerTiming(timing_);
}

// With PTT in use and nothing else waiting, the character is keyed as trailing, so the loop gets
// back in time to measure the PTT tail from the last key-up. A character that is neither a row nor
// a word gap keys nothing.
void Keyer::keyTyped(const core::Lookup& found) {
  const bool trailing = ptt_.line != nullptr && nothingMoreToKey();
  if (found.kind == core::Lookup::Kind::kWordGap) {
    keyWordGap();
  } else if (found.kind == core::Lookup::Kind::kRow) {
    keyCharacter(found.row, {}, trailing);
  }
}

Keyer::End Keyer::runKeyer() {
  try {
    startUp();
    for (;;) {
      if (exitRequested_) {
        release();
        return End::kEndCommand;
      }
      if (!queue_.empty()) {
        keyQueued();
        continue;
      }
      if (!console_.keyWaiting()) {
        // PTT is up with no work left: wait out its tail, then look for work again. PTT held by
        // the network skips this.
        if (pttOn_ && !pttHeld_) {
          holdPttTail();
          continue;
        }
        // True means the poll found queued work or an exit request, which the top of the loop
        // handles; false means a key can be read without blocking.
        if (port_ != nullptr && console_.waitForKeyOrWork()) continue;
      }
      const std::optional<unsigned char> c = console_.readKey();
      if (!c) {
        release();
        return End::kInputEnded;
      }
      if (*c == kEscape) {
        if (!commandDialog()) {
          release();
          return End::kEndCommand;
        }
        continue;
      }
      try {
        // While this is set, pollNetwork() asks a wait to stop for an abort or an exit, but not
        // for newly queued work.
        keying_ = true;
        keyTyped(alphabet_.lookupCharacter(*c));
      } catch (const Aborted&) {
        aborting_ = false;
      }
      keying_ = false;
    }
  } catch (const core::BreakRequested&) {
    // A transmitter must not stay keyed: the line goes up before the report.
    release();
    console_.write(kBreakReport);
    return End::kBreak;
  } catch (const core::InputEnded&) {
    release();
    console_.write("\n");
    return End::kInputEnded;
  } catch (...) {
    release();
    throw;
  }
}

// Taking the larger value drops the operator's idle time from the count, yet keeps a space that
// was counted but not waited out.
void Keyer::restartCountIfIdle() {
  if (console_.takeIdleMark()) deadline_ = std::max(deadline_, clock_.now());
}

// Moves the deadline without waiting. Fractions of a step are dropped, so 2.9 counts as 2, and
// anything below 1, or not a number, counts as nothing.
void Keyer::countSteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  deadline_ += step_ * static_cast<std::int64_t>(n);
}

void Keyer::delaySteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  // Added to the previous deadline rather than to the current time, so a late wake-up shortens the
  // next wait instead of slowing the sending down.
  deadline_ += step_ * static_cast<std::int64_t>(n);
  console_.takeInputUntil(deadline_, true);
  if (abortNow()) throw Aborted{};
}

void Keyer::keyElement(float markSteps,
                       const std::function<void()>& afterKeyUp,
                       bool trailing) {
  raisePtt();
  // The count starts before the key goes down, so the first mark is as long
  // as every other.
  restartCountIfIdle();
  // A trailing element before this one may have left its space unwaited; without this wait the two
  // marks would run together.
  waitForCountedSpace();
  // Weighting moves time from the space to the mark: the speed stays.
  const float extra =
      weighting_ == 0 ? 0 : std::trunc(timing_.dotSteps * weighting_ / 100);
  line_.writeLineControl(values_.lineOnValue);
  // Set before the break check, so that release() lifts the line when the check throws.
  lineDown_ = true;
  // The tone request is where a Ctrl-Break typed while keying is noticed.
  if (console_.breakPending()) throw core::BreakRequested{};
  if (toneHertz_ > 0) {
    sound_.request(toneHertz_, kSideToneTicks);
    toneOn_ = true;
  }
  // The mark is never cut short: an abort ends keying at its key-up.
  restartCountIfIdle();
  const float mark = markSteps + extra;
  if (mark >= 1) {
    deadline_ += step_ * static_cast<std::int64_t>(mark);
    console_.takeInputUntil(deadline_);
  }
  line_.writeLineControl(values_.savedLineControl);
  lineDown_ = false;
  // The PTT tail is measured from this moment, not from the end of the space.
  lastKeyUp_ = clock_.now();
  if (toneHertz_ > 0) {
    sound_.request(kSideToneHertz, core::Ticks(0));
    toneOn_ = false;
  }
  // Runs before the abort check, so it is called even when this element is the last one keyed.
  if (afterKeyUp) afterKeyUp();
  if (abortNow()) {
    // The space after the element still comes before whatever is next.
    countSteps(timing_.dotSteps - extra);
    throw Aborted{};
  }
  // The space after every element is one dot, after a dash too.
  if (trailing) {
    countSteps(timing_.dotSteps - extra);
  } else {
    delaySteps(timing_.dotSteps - extra);
  }
}

void Keyer::keyDot() { keyElement(timing_.dotSteps, {}, false); }
void Keyer::keyDash() { keyElement(timing_.dashSteps, {}, false); }

void Keyer::keyCharacter(int row) { keyCharacter(row, {}, false); }

// Passes the callback and the trailing flag to the last element only. Elements before it wait out
// their spaces as usual.
void Keyer::keyCharacter(int row, const std::function<void()>& afterLastKeyUp,
                         bool trailing) {
  const std::string& code = alphabet_.code(row);
  std::size_t index = 0;
  core::forEachElement(code, [&](core::Element element) {
    const bool last = ++index == code.size();
    keyElement(element == core::Element::kDot ? timing_.dotSteps
                                              : timing_.dashSteps,
               last ? afterLastKeyUp : std::function<void()>(),
               last && trailing);
  });
  if (trailing) {
    countSteps(timing_.letterGapSteps);
  } else {
    delaySteps(timing_.letterGapSteps);
  }
}
// Comes on top of the element space and letter gap already counted after a character, so
// wordGapSteps is only the remaining part of the pause.
void Keyer::keyWordGap() { delaySteps(timing_.wordGapSteps); }

void Keyer::runParisTest() {
  setParisTiming(timing_);
  for (int word = 0; word < kParisWords; ++word) {
    for (int row : kParisRows) keyCharacter(row);
    keyWordGap();
  }
  keyWordGap();
}

// One number is both speed and command: below 1 runs the test, 1 ends the program, 2 opens the
// weighting questions, and above 99 asks again. The checks run in this order on the same field, so
// a weighted rate above 99 also leads back to the speed prompt.
bool Keyer::commandDialog() {
  for (;;) {
    timing_.keyingRate = console_.readNumber(kSpeedPrompt);
    if (timing_.keyingRate < 1) runParisTest();
    if (timing_.keyingRate == 1) {
      console_.write(kStopReport);
      return false;
    }
    if (timing_.keyingRate == 2) weightingDialog();
    if (timing_.keyingRate > 99) continue;
    computeKeyerTiming(timing_);
    return true;
  }
}

void Keyer::weightingDialog() {
  // A weighted rate below 1 has no timing: both questions are asked again.
  do {
    timing_.keyingRate = console_.readNumber(kWeightedSpeedPrompt);
    float percent = console_.readNumber(kWeightingPrompt);
    // Only 0 to 100 is accepted; outside it this one question is repeated and the speed already
    // entered is kept.
    while (percent < 0 || percent > 100) {
      percent = console_.readNumber(kWeightingPrompt);
    }
    timing_.weightFactor = weightFactorOf(percent);
    timing_.keyingRate = weightedRate(timing_.keyingRate, timing_.weightFactor);
  } while (timing_.keyingRate < 1);
}

void Keyer::silenceSideTone() {
  if (!toneOn_) return;
  sound_.request(kSideToneHertz, core::Ticks(0));
  toneOn_ = false;
}

// Can be called in any state and more than once: each part acts only if its own flag says the line
// or tone is on.
void Keyer::release() {
  if (lineDown_) {
    line_.writeLineControl(values_.savedLineControl);
    lineDown_ = false;
  }
  silenceSideTone();
  // The key line first: it is never down while PTT is off.
  dropPtt();
}

bool Keyer::nothingMoreToKey() const {
  return queue_.empty() && !console_.keyWaiting();
}

void Keyer::waitForCountedSpace() {
  if (clock_.now() < deadline_) console_.takeInputUntil(deadline_);
}

// Does nothing without a PTT line or when PTT is already up, so only the first element of a run
// pays the lead.
void Keyer::raisePtt() {
  if (ptt_.line == nullptr || pttOn_) return;
  restartCountIfIdle();
  waitForCountedSpace();
  // The lead counts from the real switching time: with the old deadline at 980 ms, the clock at
  // 1000 and a lead of 50, the key may go down at 1050, not 1030.
  deadline_ = std::max(deadline_, clock_.now());
  ptt_.line->writeLineControl(pttValues_.lineOnValue);
  pttOn_ = true;
  deadline_ += ptt_.lead;
  console_.takeInputUntil(deadline_);
}

void Keyer::dropPtt() {
  if (!pttOn_) return;
  ptt_.line->writeLineControl(pttValues_.savedLineControl);
  pttOn_ = false;
}

void Keyer::holdPttTail() {
  const core::TimePoint until = lastKeyUp_ + ptt_.tail;
  // Network work ends this wait early. PTT then stays up, because the next line drops it only when
  // nothing waits and the full tail has passed.
  if (clock_.now() < until) console_.takeInputUntil(until, true);
  if (nothingMoreToKey() && clock_.now() >= until) dropPtt();
  // Keying goes on from here, after the spaces the last element left.
  deadline_ = std::max(deadline_, clock_.now());
}

// Empties the port on each call. The answer depends on the state: while keying it means stop,
// while idle it means there is something to do.
bool Keyer::pollNetwork() {
  while (std::optional<core::Datagram> datagram = port_->take()) {
    NetworkCommand command = parseDatagram(datagram->bytes);
    takeCommand(std::move(command), std::move(*datagram));
  }
  if (keying_) return abortNow() || exitRequested_;
  return !queue_.empty() || exitRequested_;
}

void Keyer::setSpeed(float wpm) {
  timing_.keyingRate = wpm;
  computeKeyerTiming(timing_);
}

void Keyer::resetNetworkSettings() {
  // Set before setSpeed(), which recomputes the timing.
  timing_.weightFactor = 1;
  setSpeed(25);
  toneHertz_ = kSideToneHertz;
  weighting_ = 0;
  wordMode_ = false;
  ptt_.lead = startLead_;
}

void Keyer::takeCommand(NetworkCommand command, core::Datagram from) {
  using Kind = NetworkCommand::Kind;
  switch (command.kind) {
    // Settings apply as they arrive, from the next element on.
    case Kind::kReset:
      resetNetworkSettings();
      break;
    case Kind::kSpeed:
      setSpeed(static_cast<float>(command.value));
      break;
    case Kind::kTone:
      toneHertz_ = command.value;
      // A frequency of 0 mutes the side tone, and one already sounding stops now rather than at
      // key-up.
      if (toneHertz_ == 0) silenceSideTone();
      break;
    case Kind::kWeighting:
      weighting_ = command.value;
      break;
    case Kind::kWordMode:
      wordMode_ = true;
      break;
    case Kind::kPttLead:
      ptt_.lead = std::chrono::milliseconds(command.value);
      break;
    case Kind::kAbort:
      queue_.clear();
      // Set only while something is being keyed; otherwise the flag would stay behind and abort
      // the next text.
      if (keying_) aborting_ = true;
      break;
    case Kind::kExit:
      queue_.clear();
      exitRequested_ = true;
      if (keying_) aborting_ = true;
      break;
    // Text, replies, tuning and PTT go in the order they came.
    case Kind::kText:
    case Kind::kReply:
    case Kind::kTune:
    case Kind::kPtt:
    case Kind::kDevice:
      // The datagram goes along with the command, because a reply needs its sender's address.
      queue_.push_back({std::move(command), std::move(from)});
      break;
    case Kind::kIgnored:
      break;
  }
}

void Keyer::keyQueued() {
  using Kind = NetworkCommand::Kind;
  // Moved out and removed before it is keyed, since the waits poll the network, which may add to
  // the queue or clear it.
  Queued item = std::move(queue_.front());
  queue_.pop_front();
  keying_ = true;
  try {
    switch (item.command.kind) {
      case Kind::kText:
        keyNetworkText(item.command.text);
        break;
      case Kind::kReply:
        port_->reply(item.from, "h" + item.command.text);
        break;
      case Kind::kTune:
        tune(item.command.value);
        break;
      case Kind::kDevice:
        // Between two keyings, with the line up.
        if (changeDevice_ && changeDevice_(item.command.text)) {
          // The line now stands for another port, whose key-up and key-down values have to be read
          // afresh.
          initLineValues();
        }
        break;
      case Kind::kPtt:
        // A held PTT skips the tail in runKeyer() and stays up between texts; switching it off
        // drops it at once, without a tail.
        pttHeld_ = item.command.value == 1;
        if (pttHeld_) {
          raisePtt();
        } else {
          dropPtt();
        }
        break;
      default:
        break;
    }
  } catch (const Aborted&) {
    // Whatever is still queued goes with the aborted item, and the next count does not start in
    // the past.
    queue_.clear();
    deadline_ = std::max(deadline_, clock_.now());
  }
  // Abort ends here, in word mode too, once the word is out.
  aborting_ = false;
  keying_ = false;
}

void Keyer::keyNetworkText(const std::string& text) {
  // "+" and "-" change the speed for the rest of this text only.
  const KeyerTiming saved = timing_;
  int offset = 0;
  // The last character that is keyed: a reply queued after it goes at its
  // last key-up.
  std::size_t lastKeyed = std::string::npos;
  // Speed signs, word gaps and unknown characters are passed over. If nothing is keyed, lastKeyed
  // stays npos and a reply waits for its turn in the queue.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' || text[i] == '-') continue;
    if (alphabet_.lookupCharacter(static_cast<unsigned char>(text[i])).kind ==
        core::Lookup::Kind::kRow) {
      lastKeyed = i;
    }
  }
  // Looks at the queue when the key goes up, so a reply that arrives during the last mark is still
  // sent then. It is removed here so that keyQueued() does not send it again.
  auto replyNow = [this] {
    if (!queue_.empty() &&
        queue_.front().command.kind == NetworkCommand::Kind::kReply) {
      port_->reply(queue_.front().from, "h" + queue_.front().command.text);
      queue_.pop_front();
    }
  };
  try {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '+' || c == '-') {
        // The offset itself is not clamped, only the resulting speed, so a "-" cancels an earlier
        // "+" even where the limit had held the speed back.
        offset += c == '+' ? kSpeedStepWpm : -kSpeedStepWpm;
        timing_ = saved;
        setSpeed(std::clamp(saved.keyingRate + static_cast<float>(offset),
                            static_cast<float>(kLowestNetworkWpm),
                            static_cast<float>(kHighestNetworkWpm)));
        continue;
      }
      const core::Lookup found =
          alphabet_.lookupCharacter(static_cast<unsigned char>(c));
      if (found.kind == core::Lookup::Kind::kWordGap) {
        // Word mode: an abort waits for the end of the word.
        if (aborting_) throw Aborted{};
        keyWordGap();
      } else if (found.kind == core::Lookup::Kind::kRow) {
        const bool last = i == lastKeyed;
        keyCharacter(found.row, last ? std::function<void()>(replyNow)
                                     : std::function<void()>(),
                     last && ptt_.line != nullptr && queue_.empty() &&
                         !console_.keyWaiting());
      }
    }
  } catch (...) {
    if (offset != 0) timing_ = saved;
    throw;
  }
  // Done only after a speed change in the text; restoring without one would undo a speed command
  // that arrived while it was keyed.
  if (offset != 0) timing_ = saved;
  // In word mode an abort during the last word meets no further gap, so it is reported here and
  // keyQueued() drops the rest.
  if (aborting_) throw Aborted{};
}

void Keyer::tune(int seconds) {
  raisePtt();
  restartCountIfIdle();
  waitForCountedSpace();
  deadline_ = std::max(deadline_, clock_.now());
  line_.writeLineControl(values_.lineOnValue);
  lineDown_ = true;
  if (toneHertz_ > 0) {
    sound_.request(toneHertz_, kSideToneTicks);
    toneOn_ = true;
  }
  deadline_ += std::chrono::seconds(seconds);
  // An abort ends the tuning at once.
  console_.takeInputUntil(deadline_, true);
  line_.writeLineControl(values_.savedLineControl);
  lineDown_ = false;
  lastKeyUp_ = clock_.now();
  // An aborted tuning leaves the deadline ahead: stopped after 2 of 10 seconds, the next element
  // would otherwise wait the other 8.
  deadline_ = lastKeyUp_;
  silenceSideTone();
}

}  // namespace linesend
