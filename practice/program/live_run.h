// A practice run at the terminal: the real devices opened, the engine run
// over them, and everything released on every way out. Program thread only;
// the key-line thread and the sound's render thread are owned here.
#pragma once

#include "core/system/notice_sink.h"
#include "practice/edition.h"
#include "practice/program/program_options.h"
#include "practice/statistics.h"

namespace cwsuite::practice {

struct PracticeRecord;

// Runs the practice on the terminal with `history` as the statistics so far,
// filling `record`, and returns the exit status as runToStatus() gives it.
// Device notices go to `notices`, shown on the screen as they come.
int runLive(const char* program, const Edition& edition,
            const ProgramOptions& options, cwsuite::NoticeLog& notices,
            Statistics history, PracticeRecord& record);

}  // namespace cwsuite::practice
