#include "linesend/keyer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/console/keyboard.h"
#include "core/morse/elements.h"
#include "linesend/keyer_alphabet.h"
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

void Keyer::setPtt(const PttLine& ptt) {
  ptt_ = ptt;
  startLead_ = ptt.lead;
}

void Keyer::listen(core::DatagramPort& port) {
  port_ = &port;
  console_.setBackground(clock_, [this](core::TimePoint deadline) {
    return pollNetwork(deadline);
  });
}

void Keyer::initLineValues() { values_ = core::initKeyingLine(line_); }

void Keyer::startUp() {
  initLineValues();
  if (ptt_.line != nullptr) {
    pttValues_ = core::initKeyingLine(*ptt_.line);
    ptt_.line->writeLineControl(pttValues_.savedLineControl);
  }
  timing_.keyingRate = startRate_;
  timing_.weightFactor = 1;
  for (int i = 0; i < kEmptyLinesBeforeBanner; ++i) console_.writeLine("");
  for (std::string_view line : kBanner) console_.writeLine(line);
  computeKeyerTiming(timing_);
}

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
        if (droppedTexts_ > 0) {
          console_.writeLine(std::to_string(droppedTexts_) +
                             std::string(kDroppedReport));
        }
        return End::kEndCommand;
      }
      if (!queue_.empty()) {
        keyQueued();
        continue;
      }
      if (!console_.keyWaiting()) {
        if (pttOn_ && !pttHeld_) {
          holdPttTail();
          continue;
        }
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

void Keyer::restartCountIfIdle() {
  if (console_.takeIdleMark()) deadline_ = std::max(deadline_, clock_.now());
}

void Keyer::countSteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  deadline_ += step_ * static_cast<std::int64_t>(n);
}

void Keyer::delaySteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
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
  waitForCountedSpace();
  // Weighting moves time from the space to the mark: the speed stays.
  const float extra =
      weighting_ == 0 ? 0 : std::trunc(timing_.dotSteps * weighting_ / 100);
  keyDown();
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
    waitKeyedUntil(deadline_, false);
  }
  keyUp();
  if (toneHertz_ > 0) {
    sound_.request(kSideToneHertz, core::Ticks(0));
    toneOn_ = false;
  }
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

void Keyer::keyCharacter(int row, const std::function<void()>& afterLastKeyUp,
                         bool trailing) {
  keyCode(alphabet_.code(row), afterLastKeyUp, trailing);
}

void Keyer::keyCode(const std::string& code,
                    const std::function<void()>& afterLastKeyUp,
                    bool trailing) {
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
void Keyer::keyWordGap() { delaySteps(timing_.wordGapSteps); }

void Keyer::runParisTest() {
  setParisTiming(timing_);
  for (int word = 0; word < kParisWords; ++word) {
    for (int row : kParisRows) keyCharacter(row);
    keyWordGap();
  }
  keyWordGap();
}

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

void Keyer::raisePtt() {
  if (ptt_.line == nullptr || pttOn_) return;
  restartCountIfIdle();
  waitForCountedSpace();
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
  if (clock_.now() < until) console_.takeInputUntil(until, true);
  if (nothingMoreToKey() && clock_.now() >= until) dropPtt();
  // Keying goes on from here, after the spaces the last element left.
  deadline_ = std::max(deadline_, clock_.now());
}

bool Keyer::pollNetwork(core::TimePoint deadline) {
  // A bounded share of what waits: at least one datagram, then more while
  // there is time before the deadline; the rest is taken at the next look.
  for (int taken = 0; taken < kDatagramsPerLook; ++taken) {
    if (taken > 0 && deadline != core::TimePoint::max() &&
        clock_.now() + kLookMargin >= deadline) {
      break;
    }
    std::optional<core::Datagram> datagram = port_->take();
    if (!datagram) break;
    NetworkCommand command = parseDatagram(datagram->bytes);
    datagram->bytes.clear();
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
  timing_.weightFactor = 1;
  setSpeed(startRate_);
  toneHertz_ = kSideToneHertz;
  weighting_ = 0;
  wordMode_ = false;
  ptt_.lead = startLead_;
}

bool Keyer::owesReply() const {
  if (pendingReply_ || !keyingReplies_.empty()) return true;
  return std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) {
    return q.command.kind == NetworkCommand::Kind::kReply ||
           !q.command.reply.empty();
  });
}

void Keyer::dropOwedReplies(bool tellBreak) {
  if (tellBreak && owesReply()) {
    // The sender of the reply that will not come is told, once.
    const core::Datagram* to = nullptr;
    if (!keyingReplies_.empty()) {
      to = &keyingReplies_.front().to;
    } else if (pendingReply_) {
      to = &pendingReply_->to;
    } else {
      for (const Queued& q : queue_) {
        if (q.command.kind == NetworkCommand::Kind::kReply ||
            !q.command.reply.empty()) {
          to = &q.from;
          break;
        }
      }
    }
    port_->reply(*to, kBreakReply);
  }
  pendingReply_.reset();
  keyingReplies_.clear();
}

void Keyer::clearQueue() {
  queue_.clear();
  queuedTextBytes_ = 0;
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
      dropOwedReplies(true);
      clearQueue();
      if (keying_) aborting_ = true;
      break;
    case Kind::kExit:
      dropOwedReplies(false);
      clearQueue();
      exitRequested_ = true;
      if (keying_) aborting_ = true;
      break;
    case Kind::kText:
      if (queuedTextBytes_ + command.text.size() > queueLimitBytes_) {
        ++droppedTexts_;
        if (droppedTexts_ == 1) console_.writeLine(kQueueFullNotice);
        break;
      }
      queuedTextBytes_ += command.text.size();
      queue_.push_back({std::move(command), std::move(from)});
      break;
    // Replies, tuning and PTT go in the order they came.
    case Kind::kReply:
    case Kind::kTune:
    case Kind::kPtt:
    case Kind::kDevice:
      if (queue_.size() >= kLongestQueue) {
        ++droppedTexts_;
        if (droppedTexts_ == 1) console_.writeLine(kQueueFullNotice);
        break;
      }
      queue_.push_back({std::move(command), std::move(from)});
      break;
    case Kind::kIgnored:
      break;
  }
}

void Keyer::keyQueued() {
  using Kind = NetworkCommand::Kind;
  Queued item = std::move(queue_.front());
  queue_.pop_front();
  if (item.command.kind == Kind::kText) {
    queuedTextBytes_ -= item.command.text.size();
  }
  keying_ = true;
  try {
    switch (item.command.kind) {
      case Kind::kText:
        // The reply asked for before this text goes at its last key-up,
        // then the text's own (a caret's).
        if (pendingReply_) {
          keyingReplies_.push_back(std::move(*pendingReply_));
          pendingReply_.reset();
        }
        if (!item.command.reply.empty()) {
          keyingReplies_.push_back({std::move(item.command.reply), item.from});
        }
        keyNetworkText(item.command.text);
        sendKeyingReplies();
        break;
      case Kind::kReply:
        // The latest request holds, for the next text.
        pendingReply_ = OwedReply{"h" + item.command.text + "\r\n", item.from};
        break;
      case Kind::kTune:
        tune(item.command.value);
        break;
      case Kind::kDevice:
        // Between two keyings, with the line up.
        if (changeDevice_ && changeDevice_(item.command.text)) {
          initLineValues();
        }
        break;
      case Kind::kPtt:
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
    clearQueue();
    keyingReplies_.clear();
    deadline_ = std::max(deadline_, clock_.now());
  }
  // Abort ends here, in word mode too, once the word is out.
  aborting_ = false;
  keying_ = false;
}

void Keyer::sendKeyingReplies() {
  for (const OwedReply& owed : keyingReplies_) port_->reply(owed.to, owed.bytes);
  keyingReplies_.clear();
}

void Keyer::keyNetworkText(const std::string& text) {
  const core::MorseAlphabet& alphabet = networkAlphabet();
  // "+" and "-" change the speed for the rest of this text only.
  const KeyerTiming saved = timing_;
  int offset = 0;
  // The last character that is keyed: the replies go at its last key-up.
  std::size_t lastKeyed = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+' || text[i] == '-') continue;
    if (alphabet.lookupCharacter(static_cast<unsigned char>(text[i])).kind ==
        core::Lookup::Kind::kRow) {
      lastKeyed = i;
    }
  }
  const std::function<void()> replyNow = [this] { sendKeyingReplies(); };
  try {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '+' || c == '-') {
        offset += c == '+' ? kSpeedStepWpm : -kSpeedStepWpm;
        timing_ = saved;
        setSpeed(std::clamp(saved.keyingRate + static_cast<float>(offset),
                            static_cast<float>(kLowestNetworkWpm),
                            static_cast<float>(kHighestNetworkWpm)));
        continue;
      }
      const core::Lookup found =
          alphabet.lookupCharacter(static_cast<unsigned char>(c));
      if (found.kind == core::Lookup::Kind::kWordGap) {
        // Word mode: an abort waits for the end of the word.
        if (aborting_) throw Aborted{};
        keyWordGap();
      } else if (found.kind == core::Lookup::Kind::kRow) {
        const bool last = i == lastKeyed;
        keyCode(alphabet.code(found.row),
                last ? replyNow : std::function<void()>(),
                last && ptt_.line != nullptr && queue_.empty() &&
                    !console_.keyWaiting());
      }
    }
  } catch (...) {
    if (offset != 0) timing_ = saved;
    throw;
  }
  if (offset != 0) timing_ = saved;
  if (aborting_) throw Aborted{};
}

void Keyer::tune(int seconds) {
  // Tuning is bounded over time: what is left of kTuneBudget in the last
  // kTuneWindow, so that repeated commands cannot hold the carrier.
  const core::TimePoint now = clock_.now();
  core::Nanos used{};
  while (!tunes_.empty() && tunes_.front().second <= now - kTuneWindow) {
    tunes_.pop_front();
  }
  for (const auto& [from, to] : tunes_) {
    used += to - std::max(from, now - kTuneWindow);
  }
  const core::Nanos asked = std::chrono::seconds(seconds);
  const core::Nanos granted = std::max(core::Nanos{}, std::min(asked, kTuneBudget - used));
  if (granted < asked) {
    if (!tuneLimitSaid_) console_.writeLine(kTuneLimitNotice);
    tuneLimitSaid_ = true;
  } else {
    tuneLimitSaid_ = false;
  }
  if (granted <= core::Nanos::zero()) return;
  raisePtt();
  restartCountIfIdle();
  waitForCountedSpace();
  deadline_ = std::max(deadline_, clock_.now());
  const core::TimePoint start = deadline_;
  keyDown();
  if (toneHertz_ > 0) {
    sound_.request(toneHertz_, kSideToneTicks);
    toneOn_ = true;
  }
  deadline_ += granted;
  // An abort ends the tuning at once.
  waitKeyedUntil(deadline_, true);
  keyUp();
  tunes_.emplace_back(start, lastKeyUp_);
  deadline_ = lastKeyUp_;
  silenceSideTone();
}

void Keyer::keyDown() {
  line_.writeLineControl(values_.lineOnValue);
  lineDown_ = true;
  keyDownAt_ = clock_.now();
}

void Keyer::keyUp() {
  if (lineDown_) {
    line_.writeLineControl(values_.savedLineControl);
    lineDown_ = false;
  }
  lastKeyUp_ = clock_.now();
}

void Keyer::waitKeyedUntil(core::TimePoint until, bool interruptible) {
  const core::TimePoint limit = keyDownAt_ + longestKeyDown_;
  if (until <= limit) {
    console_.takeInputUntil(until, interruptible);
    return;
  }
  console_.takeInputUntil(limit, interruptible);
  if (clock_.now() < limit) return;  // interrupted first
  // Down too long, whatever asked for it: the line goes up now and the
  // keying's time runs on without it.
  const core::TimePoint heldUntil = lastKeyUp_;
  keyUp();
  silenceSideTone();
  lastKeyUp_ = heldUntil;
  console_.writeLine(kKeyDownLimitNotice);
  console_.takeInputUntil(until, interruptible);
}

}  // namespace linesend
