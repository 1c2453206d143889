// The entry shared by the two practice programs: the command line, the real
// devices, and the engine fed with the program's edition. Every device is
// released by its owner on every way out.
#pragma once

#include "practice/edition.h"

namespace cwsuite::practice {

// Runs the program named `program` (as it calls itself in messages) with
// `edition` and returns the exit status: 0 for a normal end, 1 for a device
// or run-time error, 2 for a usage error, 128 + signal after SIGTERM/SIGHUP.
// The --key-line option exists only when the edition keys the line.
int runPracticeProgram(const char* program, const Edition& edition, int argc,
                       char** argv);

}  // namespace cwsuite::practice
