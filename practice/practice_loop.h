// The practice loop over its three sources (file, keyboard, random groups),
// each character sent or drilled and then echoed, and the end of a file run.
// Program thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/morse/morse_alphabet.h"
#include "core/morse/morse_sender.h"
#include "practice/copy_test.h"
#include "practice/edition.h"
#include "practice/item_statistics.h"
#include "practice/koch_lesson.h"
#include "practice/material_stream.h"
#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"
#include "practice/random_groups.h"
#include "practice/response_drill.h"
#include "practice/setup_dialogue.h"
#include "practice/speed_test.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

// Whether input and output are a terminal: a redirected run skips the
// final key wait.
struct Redirection {
  bool input = false;
  bool output = false;
};

// Where an unattended random run ends: after this many groups, or at the end
// of the first group that ends once this long has passed.
struct RunLimits {
  std::optional<int> groups;
  std::optional<std::chrono::nanoseconds> duration;
  bool any() const { return groups || duration; }
};

// What the drills of a run leave: the statistics with what came before, the
// run's alone, and the Koch lesson's advances.
struct PracticeRecord {
  Statistics history;
  Statistics run;
  // The characters added to the lesson during the run, in order.
  std::vector<std::string> advances;
  // The Koch lesson drilled last (0: none), and whether it was held as a
  // review, the lesson reached left as it was.
  int lesson = 0;
  bool review = false;
  // How long the loop practised, from its start to its end however it ended.
  std::chrono::nanoseconds practised{0};
  // A copy test's score, once it was scored.
  std::optional<CopyScore> copyTest;
  // A speed test: how it stood at its last answer.
  std::optional<SpeedTestResult> speedTest;
  // A drill over practice material: its items by kind.
  ItemStatistics items;
};

// All references must outlive this object.
class PracticeLoop {
 public:
  PracticeLoop(const Edition& edition, PracticeConsole& console,
               cwsuite::ToneSound& sound, cwsuite::MorseSender& sender,
               const cwsuite::SendParameters& now, ResponseDrill& drill,
               Redirection redirection, PracticeRecord& record,
               RunLimits limits = {});

  // Practises from the chosen source until the practice file ends (the
  // keyboard source ends only by Ctrl-Break or the end of input, a random one
  // also at its limits); returns the exit status. A random run without limits
  // ends at the end of a redirected input.
  // A Koch source drills lesson `kochLesson` (see KochLesson); a review
  // holds it and leaves the lesson reached as it was.
  // reviewed: the characters a review drills (empty: the whole lesson).
  // order: the Koch order's codes.
  int run(PracticeSettings& settings, int kochLesson = 1, bool review = false,
          const std::vector<std::string>& reviewed = {},
          const KochOrder& order = courseOrder());

  // The character echoed last (or being sent).
  const std::string& currentCharacter() const { return currentCharacter_; }
  const RandomGroups& randomGroups() const { return random_; }
  // The Koch lesson of a Koch run.
  const std::optional<KochLesson>& kochLesson() const { return koch_; }
  // Random groups (or items of material) sent whole.
  int groupsSent() const { return groupsSent_; }
  // While a new Koch character is being introduced (not drilled).
  bool introducing() const { return introducing_; }

 private:
  unsigned char nextKeyboardCharacter();
  // The next character of a group source: random or the Koch lesson's.
  unsigned char nextGroupCharacter(const PracticeSettings& settings);
  void drillAndRecord(int row);
  // The next unit of the material: a prosign is sent here whole (and not
  // drilled); returns the character to look up, or nullopt after a prosign.
  std::optional<unsigned char> nextMaterialCharacter();
  // The lesson on row 3 of the status corner.
  void showLesson(const std::string& added);
  // A new Koch character: sounded three times, its name and code on row 3.
  void introduce(const std::string& character);
  // At the end of a group: whether a limit ends the run here.
  bool limitReached(cwsuite::TimePoint start) const;
  int finishPractice(PracticeSettings& settings);
  void writeStopReport(int line, std::string_view location);

  const Edition& edition_;
  const cwsuite::MorseAlphabet& alphabet_;
  PracticeConsole& console_;
  cwsuite::ToneSound& sound_;
  cwsuite::MorseSender& sender_;
  const cwsuite::SendParameters& now_;
  ResponseDrill& drill_;
  Redirection redirection_;
  PracticeRecord& record_;
  RunLimits limits_;
  std::optional<KochLesson> koch_;
  int groupsSent_ = 0;
  bool introducing_ = false;
  int skippedInARow_ = 0;  // bytes the lookup skipped since the last sent
  std::string currentCharacter_;
  RandomGroups random_;
  std::optional<MaterialStream> material_;
  std::string materialKind_;
  // The trials of the material's item being drilled.
  std::vector<Trial> itemTrials_;
};

}  // namespace cwsuite::practice
