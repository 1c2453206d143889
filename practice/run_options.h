// The command-line options that shape a practice run: answers to the set-up's
// questions given beforehand, and the end of an unattended random run. With
// none of them set, a run is exactly the interactive one. Values only; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/morse/element_timing.h"
#include "practice/material_choice.h"

namespace cwsuite::practice {

struct RunOptions {
  // The source answer: "random", "keyboard" or a file name.
  std::optional<std::string> source;
  // The practice material the source names (calls, words, a QSO...), when
  // it names one; the set-up then opens no file.
  std::optional<MaterialChoice> material;
  // --words: how many of the commonest words; --cut-numbers: exchanges with
  // cut numbers.
  std::optional<int> words;
  bool cutNumbers = false;
  // The material's seed; drawn from the time of day when not given.
  std::optional<std::uint32_t> materialSeed;
  // --speed-test: the speed test over the material (calls when no source
  // is given, groups for random) instead of a practice run.
  bool speedTest = false;
  // The answer to the response question.
  std::optional<bool> response;
  // The speed answer, written as given.
  std::optional<std::string> wordsPerMinute;
  // The start pitch, hertz, within the arrows' bounds.
  std::optional<float> toneFrequency;
  // A random run ends after this many groups, or once this many minutes
  // have passed (at the end of a group), with the end steps of a file run.
  std::optional<int> groups;
  std::optional<double> minutes;
  // Characters at the typed speed, the gaps stretched to this overall speed;
  // at most the typed speed.
  std::optional<float> effectiveWordsPerMinute;
  cwsuite::Spacing spacing = cwsuite::Spacing::kClassic;
  // Every arrow press counts and shows at once, also during a long gap.
  bool everyPress = false;
  // A Koch lesson replaces the source and response questions; 0 is the
  // lesson where the statistics left off (else 1).
  std::optional<int> kochLesson;
  // The Koch order by name or as the characters (see kochOrderOf);
  // none: the course's.
  std::optional<std::string> kochOrder;
  // A copy test of this many minutes (with kochLesson set).
  std::optional<double> copyTestMinutes;
  // A review (with kochLesson set): these characters, or "" for the
  // weakest of the lesson, drilled without moving the lesson.
  std::optional<std::string> review;
  // Where the statistics are kept; given, or the default when a Koch lesson
  // is asked for. Nothing is stored without either.
  std::optional<std::string> statisticsFile;
  // The seed of the random groups and of a Koch lesson's draws; without
  // one, the set-up seeds them from the seconds of the time of day.
  std::optional<std::uint64_t> groupSeed;
  // Where the default practice file is read when the current directory has
  // none: the copy installed with the programs. Set by the program from its
  // build, not from the command line; empty, nowhere else.
  std::string installedPracticeFile;

  // The set-up's answers are all given: no question waits for a key.
  bool unattended() const { return source.has_value(); }
};

// Each option's value checked and stored; throws cwsuite::UsageError with a
// message that names the option and what it takes.
void setSource(RunOptions& options, std::string_view value);
void setWords(RunOptions& options, std::string_view value);
void setResponse(RunOptions& options, std::string_view value);
void setWordsPerMinute(RunOptions& options, std::string_view value);
void setToneFrequency(RunOptions& options, std::string_view value);
void setGroups(RunOptions& options, std::string_view value);
void setMinutes(RunOptions& options, std::string_view value);
void setEffectiveWordsPerMinute(RunOptions& options, std::string_view value);
void setSpacing(RunOptions& options, std::string_view value);
// "" for --koch without a lesson.
void setKochLesson(RunOptions& options, std::string_view value);
void setStatisticsFile(RunOptions& options, std::string_view value);
// "" for --copy-test without minutes (2); 1 to 5; a Koch source too.
void setCopyTest(RunOptions& options, std::string_view value);
// "" for --review without characters; a Koch source too.
void setReview(RunOptions& options, std::string_view value);
// The checks between options, once all are set; throws cwsuite::UsageError.
void checkRunOptions(const RunOptions& options);
// Throws cwsuite::UsageError when the effective speed is above `typedSpeed`.
void checkEffectiveSpeed(const RunOptions& options, float typedSpeed);

}  // namespace cwsuite::practice
