#include "linesend/keyer.h"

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

void Keyer::startUp() {
  values_ = core::initKeyingLine(line_);
  timing_.keyingRate = 25;
  timing_.weightFactor = 1;
  for (int i = 0; i < kEmptyLinesBeforeBanner; ++i) console_.writeLine("");
  for (std::string_view line : kBanner) console_.writeLine(line);
  computeKeyerTiming(timing_);
}

Keyer::End Keyer::runKeyer() {
  try {
    startUp();
    for (;;) {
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
      const core::Lookup found = alphabet_.lookupCharacter(*c);
      if (found.kind == core::Lookup::Kind::kWordGap) {
        keyWordGap();
      } else if (found.kind == core::Lookup::Kind::kRow) {
        keyCharacter(found.row);
      }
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
  if (console_.takeIdleMark()) deadline_ = clock_.now();
}

void Keyer::delaySteps(float n) {
  restartCountIfIdle();
  if (!(n >= 1)) return;
  deadline_ += step_ * static_cast<std::int64_t>(n);
  console_.takeInputUntil(deadline_);
}

void Keyer::keyElement(float markSteps) {
  // The count starts before the key goes down, so the first mark is as long
  // as every other.
  restartCountIfIdle();
  line_.writeLineControl(values_.lineOnValue);
  lineDown_ = true;
  // The tone request is where a Ctrl-Break typed while keying is noticed.
  if (console_.breakPending()) throw core::BreakRequested{};
  sound_.request(kSideToneHertz, kSideToneTicks);
  toneOn_ = true;
  delaySteps(markSteps);
  line_.writeLineControl(values_.savedLineControl);
  lineDown_ = false;
  sound_.request(kSideToneHertz, core::Ticks(0));
  toneOn_ = false;
  // The space after every element is one dot, after a dash too.
  delaySteps(timing_.dotSteps);
}

void Keyer::keyDot() { keyElement(timing_.dotSteps); }
void Keyer::keyDash() { keyElement(timing_.dashSteps); }

void Keyer::keyCharacter(int row) {
  core::forEachElement(alphabet_.code(row), [this](core::Element element) {
    if (element == core::Element::kDot) {
      keyDot();
    } else {
      keyDash();
    }
  });
  delaySteps(timing_.letterGapSteps);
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
}

}  // namespace linesend
