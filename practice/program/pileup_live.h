// cwdrill --pileup: the contest at the terminal over the real devices, then
// the summary on standard output and the Cabrillo log written whole. The
// log's place is tried before the terminal is taken, so that a log that
// cannot be written is said before the contest, not after it. Program
// thread only.
#pragma once

#include "core/system/notice_sink.h"
#include "practice/edition.h"
#include "practice/program/program_options.h"

namespace cwsuite::practice {

// Returns the exit status: 0, 1 when the log could not be written (said on
// standard error), 128 + signal after SIGTERM/SIGHUP.
int runPileupLive(const char* program, const Edition& edition,
                  const ProgramOptions& options, cwsuite::NoticeLog& notices);

}  // namespace cwsuite::practice
