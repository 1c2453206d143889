#include "linesend/element_keyer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/console/keyboard.h"
#include "core/morse/elements.h"
#include "linesend/keyer_texts.h"

namespace cwsuite::linesend {

ElementKeyer::ElementKeyer(cwsuite::KeyingLine& line, cwsuite::ToneSound& sound,
                           cwsuite::Clock& clock, KeyerConsole& console,
                           cwsuite::Nanos step)
    : line_(line), sound_(sound), clock_(clock), console_(console), step_(step) {}

void ElementKeyer::setPtt(const PttLine& ptt) {
  ptt_ = ptt;
  startLead_ = ptt.lead;
}

void ElementKeyer::initLineValues() { values_ = cwsuite::initKeyingLine(line_); }

void ElementKeyer::startUp() {
  initLineValues();
  if (ptt_.line != nullptr) {
    pttValues_ = cwsuite::initKeyingLine(*ptt_.line);
    ptt_.line->writeLineControl(pttValues_.savedLineControl);
  }
  timing_.keyingRate = startRate_;
  timing_.weightFactor = 1;
  computeKeyerTiming(timing_);
}

void ElementKeyer::keyDot() { keyElement(timing_.dotSteps, {}, false); }
void ElementKeyer::keyDash() { keyElement(timing_.dashSteps, {}, false); }
void ElementKeyer::keyWordGap() { delaySteps(timing_.wordGapSteps); }

void ElementKeyer::catchUp() { deadline_ = std::max(deadline_, clock_.now()); }

void ElementKeyer::setToneHertz(int hertz) {
  toneHertz_ = hertz;
  if (toneHertz_ == 0) silenceSideTone();
}

void ElementKeyer::resetSettings() {
  timing_.weightFactor = 1;
  setSpeed(startRate_);
  toneHertz_ = kSideToneHertz;
  weighting_ = 0;
  ptt_.lead = startLead_;
}

void ElementKeyer::restartCountIfIdle() {
  if (console_.takeIdleMark()) deadline_ = std::max(deadline_, clock_.now());
}

void ElementKeyer::countSteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  deadline_ += step_ * static_cast<std::int64_t>(n);
}

void ElementKeyer::delaySteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  deadline_ += step_ * static_cast<std::int64_t>(n);
  console_.takeInputUntil(deadline_, true);
  if (abortNow()) throw Aborted{};
}

void ElementKeyer::keyElement(float markSteps,
                       const std::function<void()>& afterKeyUp,
                       bool trailing) {
  raisePtt();
  // The count starts before the key goes down, so the first mark is as long
  // as every other.
  restartCountIfIdle();
  waitForCountedSpace();
  const float extra = weightingExtra();
  keyDown();
  // The tone request is where a Ctrl-Break typed while keying is noticed.
  if (console_.breakPending()) throw cwsuite::BreakRequested{};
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
    sound_.request(kSideToneHertz, cwsuite::Ticks(0));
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

float ElementKeyer::weightingExtra() const {
  // Weighting moves time from the space to the mark: the speed stays.
  return weighting_ == 0 ? 0 : std::trunc(timing_.dotSteps * weighting_ / 100);
}

ElementSteps ElementKeyer::elementSteps() const {
  // As the waits count them: a count below one is none, a fraction is cut.
  const auto whole = [](float n) { return n >= 1 ? static_cast<std::int64_t>(n) : 0; };
  const float extra = weightingExtra();
  return {whole(timing_.dotSteps + extra), whole(timing_.dashSteps + extra),
          whole(timing_.dotSteps - extra)};
}

void ElementKeyer::keyCode(const std::string& code,
                    const std::function<void()>& afterLastKeyUp,
                    bool trailing) {
  std::size_t index = 0;
  cwsuite::forEachElement(code, [&](cwsuite::Element element) {
    const bool last = ++index == code.size();
    keyElement(element == cwsuite::Element::kDot ? timing_.dotSteps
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

void ElementKeyer::silenceSideTone() {
  if (!toneOn_) return;
  sound_.request(kSideToneHertz, cwsuite::Ticks(0));
  toneOn_ = false;
}

void ElementKeyer::release() {
  if (lineDown_) {
    line_.writeLineControl(values_.savedLineControl);
    lineDown_ = false;
  }
  silenceSideTone();
  // The key line first: it is never down while PTT is off.
  dropPtt();
}

void ElementKeyer::waitForCountedSpace() {
  if (clock_.now() < deadline_) console_.takeInputUntil(deadline_);
}

void ElementKeyer::raisePtt() {
  if (ptt_.line == nullptr || pttOn_) return;
  restartCountIfIdle();
  waitForCountedSpace();
  deadline_ = std::max(deadline_, clock_.now());
  ptt_.line->writeLineControl(pttValues_.lineOnValue);
  pttOn_ = true;
  deadline_ += ptt_.lead;
  console_.takeInputUntil(deadline_);
}

void ElementKeyer::dropPtt() {
  if (!pttOn_) return;
  ptt_.line->writeLineControl(pttValues_.savedLineControl);
  pttOn_ = false;
}

void ElementKeyer::holdPttTail(const std::function<bool()>& nothingMore) {
  const cwsuite::TimePoint until = lastKeyUp_ + ptt_.tail;
  if (clock_.now() < until) console_.takeInputUntil(until, true);
  if (nothingMore() && clock_.now() >= until) dropPtt();
  // Keying goes on from here, after the spaces the last element left.
  deadline_ = std::max(deadline_, clock_.now());
}

void ElementKeyer::setSpeed(float wpm) {
  timing_.keyingRate = wpm;
  computeKeyerTiming(timing_);
}

void ElementKeyer::tune(int seconds) {
  // Tuning is bounded over time: what is left of kTuneBudget in the last
  // kTuneWindow, so that repeated commands cannot hold the carrier.
  const cwsuite::TimePoint now = clock_.now();
  cwsuite::Nanos used{};
  while (!tunes_.empty() && tunes_.front().second <= now - kTuneWindow) {
    tunes_.pop_front();
  }
  for (const auto& [from, to] : tunes_) {
    used += to - std::max(from, now - kTuneWindow);
  }
  const cwsuite::Nanos asked = std::chrono::seconds(seconds);
  const cwsuite::Nanos granted = std::max(cwsuite::Nanos{}, std::min(asked, kTuneBudget - used));
  if (granted < asked) {
    if (!tuneLimitSaid_) console_.writeLine(kTuneLimitNotice);
    tuneLimitSaid_ = true;
  } else {
    tuneLimitSaid_ = false;
  }
  if (granted <= cwsuite::Nanos::zero()) return;
  raisePtt();
  restartCountIfIdle();
  waitForCountedSpace();
  deadline_ = std::max(deadline_, clock_.now());
  const cwsuite::TimePoint start = deadline_;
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

void ElementKeyer::keyDown() {
  line_.writeLineControl(values_.lineOnValue);
  lineDown_ = true;
  keyDownAt_ = clock_.now();
}

void ElementKeyer::keyUp() {
  if (lineDown_) {
    line_.writeLineControl(values_.savedLineControl);
    lineDown_ = false;
  }
  lastKeyUp_ = clock_.now();
}

void ElementKeyer::waitKeyedUntil(cwsuite::TimePoint until, bool interruptible) {
  const cwsuite::TimePoint limit = keyDownAt_ + longestKeyDown_;
  if (until <= limit) {
    console_.takeInputUntil(until, interruptible);
    return;
  }
  console_.takeInputUntil(limit, interruptible);
  if (clock_.now() < limit) return;  // interrupted first
  // Down too long, whatever asked for it: the line goes up now and the
  // keying's time runs on without it.
  const cwsuite::TimePoint heldUntil = lastKeyUp_;
  keyUp();
  silenceSideTone();
  lastKeyUp_ = heldUntil;
  console_.writeLine(kKeyDownLimitNotice);
  console_.takeInputUntil(until, interruptible);
}

}  // namespace cwsuite::linesend
