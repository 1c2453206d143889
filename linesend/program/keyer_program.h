// linesend's entry: the command line, the real devices (key line, PTT,
// sound, terminal, network port) and the keyer between them. Every device
// is released by its owner on every way out.
#pragma once

namespace cwsuite::linesend {

// Runs linesend and returns the exit status: 0 for a normal end, 1 for a
// device or run-time error or lost output, 2 for a usage error, 128 +
// signal after SIGTERM/SIGHUP.
int runKeyerProgram(int argc, char* argv[]);

}  // namespace cwsuite::linesend
