// How a practice run on real or rendered devices ends: the exit status from
// the run, a loss of output, or the signal that terminated it. Shared by the
// terminal and the rendered runs; program thread only.
#pragma once

#include "practice/break_handler.h"

namespace cwsuite::practice {

// Thrown from a wait once a device reported a loss.
struct OutputLost {};

// Calls `run` (which returns runPractice()'s status), then brings the
// session's screen up to date. Returns 1 when the run ended on OutputLost
// (the loss is one of the notices printed after the run), 128 + the signal
// when a terminate signal ended it, else the run's status.
template <typename Session, typename Run>
int runToStatus(Session& session, Run&& run) {
  int status;
  try {
    status = run();
  } catch (const OutputLost&) {
    return 1;
  }
  session.present();
  if (status == kTerminatedStatus && session.terminateSignal() != 0) {
    status = 128 + session.terminateSignal();
  }
  return status;
}

}  // namespace cwsuite::practice
