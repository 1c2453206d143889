/*
 * Builds the parts of a practice run and takes them through one of three courses: a speed test, a
 * copy test or the practice loop. The whole sequence runs inside the break handler. The speed test
 * branches off before the set-up dialogue; the other two use the settings that the dialogue fills.
 * Results gather in one shared record, which runPractice copies out at the end.
 */
#include "practice/practice_engine.h"

#include <algorithm>
#include <cstdlib>

#include "practice/speed_test_run.h"
#include "practice/word_list.h"

namespace cwsuite::practice {

namespace {
RunLimits limitsOf(const RunOptions& options) {
  RunLimits limits;
  limits.groups = options.groups;
  if (options.minutes) {
    // The count is in units of 60 seconds, so 2 minutes becomes 120,000,000,000 ns; the cast drops
    // any fraction of a nanosecond.
    limits.duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::ratio<60>>(*options.minutes));
  }
  return limits;
}
}  // namespace

// Members are initialised in the order the class declares them: options_ must come before
// controls_ and loop_, which read it, and the parts before those that borrow them. The loop keeps
// a reference to record_, so it sees the history moved in afterwards.
PracticeEngine::PracticeEngine(const Edition& edition, PracticeDevices& devices,
                               RunOptions options, Statistics history)
    : edition_(edition),
      devices_(devices),
      options_(std::move(options)),
      console_(devices.screen, devices.keyboard, devices.clock),
      sound_(devices.sound, devices.keyboard),
      breaks_(devices),
      controls_(edition, console_, devices.outputRedirected,
                options_.toneFrequency),
      sender_(sound_, edition.alphabet(), edition.usesKeyLine),
      drill_(console_, sound_, sender_, controls_),
      loop_(edition, console_, sound_, sender_, controls_, drill_,
            Redirection{devices.inputRedirected, devices.outputRedirected},
            record_, limitsOf(options_)) {
  record_.history = std::move(history);
}

int PracticeEngine::run() {
  return breaks_.run([this] { return startUpAndPractise(); });
}

// The start-up sequence. The keyboard watch is the Keyboard that the devices
// bring; the key line's values are read by the program that keys it.
int PracticeEngine::startUpAndPractise() {
  console_.clear();
  console_.hideKeyLabels();
  if (options_.speedTest) return speedTest();
  SetupDialogue(edition_, console_, devices_.files, devices_.timeOfDay,
                options_)
      .run(settings_);
  // Has to follow the dialogue, which settles the speed compared here.
  checkEffectiveSpeed(options_, settings_.wordsPerMinute);
  controls_.setSpeed(settings_.wordsPerMinute, options_.spacing,
                     options_.effectiveWordsPerMinute);
  controls_.writeLegend();
  controls_.arm(options_.everyPress);
  controls_.computeTiming();
  controls_.showStatus();
  // A lesson not given goes on where the statistics left off; one given is
  // a review, held for the whole run.
  const bool review =
      options_.kochLesson.value_or(0) != 0 || options_.review.has_value();
  record_.review = review;
  // Lesson 0 means carry on: with 7 in the history it gives lesson 7 and is no review by itself,
  // while 5 gives lesson 5 as a review. An empty history starts at 1.
  const int lesson = options_.kochLesson.value_or(0) != 0
                         ? *options_.kochLesson
                         : std::max(record_.history.lesson, 1);
  const KochOrder order = options_.kochOrder
                             ? kochOrderOf(edition_.alphabet(), *options_.kochOrder)
                             : courseOrder();
  // A review of chosen characters, or of the lesson's weakest.
  std::vector<std::string> reviewed;
  // Three cases: a text names the characters, an empty text asks for the weakest, and no review
  // leaves the list empty, which the loop takes as the whole lesson.
  if (options_.review && !options_.review->empty()) {
    reviewed = reviewCharacters(edition_.alphabet(), *options_.review);
  } else if (options_.review) {
    reviewed = weakestCharacters(KochLesson(edition_.alphabet(), lesson, false, order),
                                 record_.history);
  }
  if (options_.copyTestMinutes) {
    record_.lesson = lesson;
    CopyTest test(console_, sender_, controls_, edition_.alphabet(),
                  KochLesson(edition_.alphabet(), lesson, true, order).characters(),
                  [this] { return randomFraction(settings_.randomState); });
    // Assigned only when the test returns, so a test left by an exception leaves no score in the
    // record.
    record_.copyTest = test.run(std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::ratio<60>>(*options_.copyTestMinutes)));
    return 0;
  }
  // Must be set before the loop runs, since the loop builds its material source from it.
  if (settings_.material) settings_.materialCharacters = lessonCharacters();
  return loop_.run(settings_, lesson, review, reviewed, order);
}

// Repeats the choice of lesson and order made in startUpAndPractise, because speedTest comes here
// without passing through it; a change to one needs the same change in the other.
std::string PracticeEngine::lessonCharacters() const {
  if (!options_.kochLesson) return "";
  const int lesson = *options_.kochLesson != 0
                         ? *options_.kochLesson
                         : std::max(record_.history.lesson, 1);
  const KochLesson koch(edition_.alphabet(), lesson, false,
                        options_.kochOrder
                            ? kochOrderOf(edition_.alphabet(), *options_.kochOrder)
                            : courseOrder());
  std::string characters;
  for (const std::string& c : koch.characters()) characters += c;
  return characters;
}

int PracticeEngine::speedTest() {
  MaterialChoice choice;
  if (options_.material) {
    choice = *options_.material;
  } else if (options_.source) {
    choice.kind = MaterialChoice::Kind::kGroups;  // random
  }
  // Replaces the word count of the chosen material too, not just that of the default choice.
  choice.words = options_.words.value_or(kCommonWordCount);
  // The argument of value_or is evaluated either way, so the time of day is read even when a seed
  // is given.
  const std::uint32_t seed =
      options_.materialSeed.value_or(materialSeed(devices_.timeOfDay.now()));
  MaterialStream items(makeMaterialSource(choice, seed, lessonCharacters()),
                       edition_.alphabet());
  const float start = options_.wordsPerMinute
                          ? std::strtof(options_.wordsPerMinute->c_str(), nullptr)
                          : kSpeedTestStart;
  SpeedTest test(start, materialName(choice));
  // Filled before the run because the next call dereferences it. The run updates the record in
  // place, so an early end still leaves the standing reached.
  record_.speedTest = test.result();
  SpeedTestRun(console_, sound_, sender_, controls_, edition_.alphabet(),
               options_.spacing)
      .run(test, items, *record_.speedTest);
  return 0;
}

int runPractice(const Edition& edition, PracticeDevices& devices,
                const RunOptions& options, Statistics history,
                PracticeRecord* record) {
  PracticeEngine engine(edition, devices, options, std::move(history));
  const int status = engine.run();
  // A copy, since the engine and its record are gone on return; if run() throws, the caller's
  // record stays untouched.
  if (record != nullptr) *record = engine.record();
  return status;
}

}  // namespace cwsuite::practice
