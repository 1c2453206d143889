// What practice material needs before the terminal is taken: a
// super-check-partial file read, and a Koch lesson's limit tried, so that a
// refusal prints plainly. Program thread only.
#pragma once

#include "practice/edition.h"
#include "practice/run_options.h"

namespace cwsuite::practice {

// Reads the SCP file of --source=scp:FILE into the options; throws
// cwsuite::RunTimeError naming the file when it cannot be read, is damaged or
// holds no call.
void loadMaterial(RunOptions& run);

// With --koch: throws cwsuite::UsageError, naming the lesson, when the material
// (or the speed test's) cannot be made of the lesson's characters. `lessonReached`: the lesson the
// statistics hold, for --koch without a number.
void checkMaterialLesson(const Edition& edition, const RunOptions& run,
                         int lessonReached);

}  // namespace cwsuite::practice
