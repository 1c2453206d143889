#include "practice/practice_loop.h"

#include <chrono>

namespace cwsuite::practice {

namespace {
// The pause before "Hit any key" takes its key, so that a key still held
// from the practice does not end the run unseen.
constexpr std::chrono::milliseconds kStopReportDelay{500};
// The place named by the stop report is a fixed text of the program, not this
// file's layout, so that the report reads the same from release to release.
constexpr int kStopReportLine = 59;
// What the keyboard source gives for a key without an ordinary character:
// a code the lookup skips.
constexpr unsigned char kNoCharacter = 0;
// A source that gives only bytes the lookup skips (/dev/zero, a file of
// zeros) would spin without a wait: after this many in a row the loop
// waits a little, taking keys and signals in.
constexpr int kSkippedBeforeRest = 4096;
constexpr std::chrono::milliseconds kSkipRest{2};
}  // namespace

PracticeLoop::PracticeLoop(const Edition& edition, PracticeConsole& console,
                           cwsuite::ToneSound& sound, cwsuite::MorseSender& sender,
                           const cwsuite::SendParameters& now,
                           ResponseDrill& drill, Redirection redirection,
                           PracticeRecord& record, RunLimits limits)
    : edition_(edition),
      alphabet_(edition.alphabet()),
      console_(console),
      sound_(sound),
      sender_(sender),
      now_(now),
      drill_(drill),
      redirection_(redirection),
      record_(record),
      limits_(limits) {}

int PracticeLoop::run(PracticeSettings& settings, int kochLesson,
                      bool review, const std::vector<std::string>& reviewed,
                      const KochOrder& order) {
  random_.randomState = settings.randomState;
  if (settings.kochSource) {
    if (reviewed.empty()) {
      koch_.emplace(alphabet_, kochLesson, review, order);
    } else {
      koch_.emplace(KochLesson::review(alphabet_, kochLesson, reviewed, order));
    }
    record_.lesson = koch_->lesson();
    // A review leaves the lesson reached as it was.
    if (!review) {
      record_.history.lesson = koch_->lesson();
      record_.run.lesson = koch_->lesson();
    }
    showLesson("");
    // The lesson's characters not met before are introduced first; a
    // review drills what is known already.
    if (!review) {
      for (const std::string& c : koch_->characters())
        if (record_.history.find(c) == nullptr) introduce(c);
    }
  }
  if (settings.material) {
    materialKind_ = materialName(*settings.material);
    material_.emplace(makeMaterialSource(*settings.material,
                                         settings.materialSeed,
                                         settings.materialCharacters),
                      alphabet_);
  }
  const cwsuite::TimePoint start = console_.now();
  struct Practised {
    PracticeConsole& console;
    cwsuite::TimePoint start;
    std::chrono::nanoseconds& practised;
    ~Practised() { practised = console.now() - start; }
  } practised{console_, start, record_.practised};
  for (;;) {
    unsigned char c;
    if (material_) {
      if (material_->atItemEnd()) {
        record_.items.record(materialKind_, itemTrials_);
        itemTrials_.clear();
        ++groupsSent_;
        if (limitReached(start)) return finishPractice(settings);
      }
      if (!limits_.any() && !settings.responseMode && console_.inputEnded())
        throw cwsuite::InputEnded{};
      const std::optional<unsigned char> next = nextMaterialCharacter();
      if (!next) continue;
      c = *next;
    } else if (settings.randomSource || settings.kochSource) {
      if (random_.groupCharacterCount == kGroupLength) {
        ++groupsSent_;
        if (limitReached(start)) return finishPractice(settings);
      }
      // Nothing more can come from a redirected input that has ended. A
      // drill is left to find that out itself, once it has taken the answers
      // still waiting.
      if (!limits_.any() && !settings.responseMode && console_.inputEnded())
        throw cwsuite::InputEnded{};
      c = nextGroupCharacter(settings);
    } else if (settings.keyboardSource()) {
      c = nextKeyboardCharacter();
    } else {
      if (settings.practiceFile->atEnd()) return finishPractice(settings);
      c = settings.practiceFile->readByte();
    }
    const cwsuite::Lookup found = alphabet_.lookupCharacter(c);
    if (found.kind == cwsuite::Lookup::Kind::kSkip) {
      if (++skippedInARow_ == kSkippedBeforeRest) {
        skippedInARow_ = 0;
        console_.waitFor(kSkipRest);
      }
      continue;
    }
    skippedInARow_ = 0;
    currentCharacter_ = std::string(1, static_cast<char>(found.echo));
    if (found.kind == cwsuite::Lookup::Kind::kWordGap) {
      sender_.sendWordGap(now_);
    } else if (settings.responseMode) {
      drillAndRecord(found.row);
    } else {
      sender_.sendCharacter(found.row, now_);
    }
    console_.write(currentCharacter_);
  }
}

unsigned char PracticeLoop::nextGroupCharacter(
    const PracticeSettings& settings) {
  if (!settings.kochSource)
    return static_cast<unsigned char>(nextRandomCharacter(random_, alphabet_));
  return static_cast<unsigned char>(
      cwsuite::practice::nextGroupCharacter(random_, [this] {
        return koch_->draw(randomFraction(random_.randomState), record_.history)
            .at(0);
      }));
}

std::optional<unsigned char> PracticeLoop::nextMaterialCharacter() {
  MaterialUnit unit = material_->next();
  if (!unit.prosign()) return static_cast<unsigned char>(unit.text.at(0));
  skippedInARow_ = 0;
  currentCharacter_ = std::move(unit.text);
  sender_.sendCode(unit.code, now_);
  console_.write(currentCharacter_);
  return std::nullopt;
}

void PracticeLoop::drillAndRecord(int row) {
  Trial trial;
  try {
    trial = drill_.drill(row, currentCharacter_);
  } catch (...) {
    // A trial left with wrong keys (Ctrl-Break, the end of input) was a
    // miss: kept, with its keys. One with no key typed yet is not a trial.
    const Trial& unfinished = drill_.lastTrial();
    if (!unfinished.wrongKeys.empty()) {
      record_.history.record(unfinished);
      record_.run.record(unfinished);
    }
    throw;
  }
  record_.history.record(trial);
  record_.run.record(trial);
  if (material_) itemTrials_.push_back(trial);
  if (!koch_) return;
  if (const auto added = koch_->advanceIfKnown(record_.history)) {
    record_.lesson = koch_->lesson();
    record_.history.lesson = koch_->lesson();
    record_.run.lesson = koch_->lesson();
    record_.advances.push_back(*added);
    showLesson(*added);
    introduce(*added);
  }
}

void PracticeLoop::showLesson(const std::string& added) {
  // A plain stream has no fixed places.
  if (redirection_.output) return;
  const int row = console_.row();
  const int column = console_.column();
  std::string text = "koch: " + std::to_string(koch_->lesson());
  if (!added.empty()) text += " +" + added;
  text.resize(13, ' ');
  console_.locate(3, 63);
  console_.write(text);
  console_.locate(row, column);
}

void PracticeLoop::introduce(const std::string& character) {
  constexpr int kSoundings = 3;
  constexpr std::size_t kWidth = 40;  // clear of the status corner
  const cwsuite::Lookup found =
      alphabet_.lookupCharacter(static_cast<unsigned char>(character.at(0)));
  if (found.kind != cwsuite::Lookup::Kind::kRow) return;
  struct Introducing {
    bool& flag;
    ~Introducing() { flag = false; }
  } introducing{introducing_ = true};
  const auto note = [this](std::string text) {
    if (redirection_.output) return;  // a plain stream has no fixed places
    const int row = console_.row();
    const int column = console_.column();
    text.resize(kWidth, ' ');
    console_.locate(3, 1);
    console_.write(text);
    console_.locate(row, column);
  };
  note("New: " + character + "  " + alphabet_.code(found.row));
  for (int i = 0; i < kSoundings; ++i) {
    sender_.sendCharacter(found.row, now_);
    sender_.sendWordGap(now_);
  }
  note("");
}

bool PracticeLoop::limitReached(cwsuite::TimePoint start) const {
  if (limits_.groups && groupsSent_ >= *limits_.groups) return true;
  return limits_.duration && console_.now() - start >= *limits_.duration;
}

unsigned char PracticeLoop::nextKeyboardCharacter() {
  const cwsuite::PcKey key = console_.waitKey();
  if (key.size() != 1) return kNoCharacter;
  return static_cast<unsigned char>(key[0]);
}

int PracticeLoop::finishPractice(PracticeSettings& settings) {
  // The bell sounds only once the last requested sound has finished.
  sound_.drain();
  console_.writeLine("\x07");
  settings.practiceFile.reset();
  if (edition_.endOfRun == Edition::EndOfRun::kStopReport)
    writeStopReport(kStopReportLine, "finishPractice");
  return 0;
}

void PracticeLoop::writeStopReport(int line, std::string_view location) {
  console_.writeLine("");
  console_.writeLine("");
  console_.writeLine("STOP in line " + std::to_string(line) + " of module " +
                     edition_.moduleName + " at address " +
                     std::string(location));
  if (redirection_.input || redirection_.output) return;
  console_.writeLine("");
  console_.write("Hit any key to return to system");
  console_.waitFor(kStopReportDelay);
  console_.discardTypeAhead();
  console_.waitKey();
  console_.writeLine("");
}

}  // namespace cwsuite::practice
