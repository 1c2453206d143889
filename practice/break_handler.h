// The one place that ends a run on Ctrl-Break, the end of redirected input,
// SIGTERM/SIGHUP or a run-time report. It alone holds the raw devices: at
// those moments no step boundary (and so no live control) may run.
// Program thread only.
#pragma once

#include <functional>

#include "practice/practice_console.h"
#include "practice/practice_devices.h"
#include "practice/stepped_sound.h"

namespace cwsuite::practice {

// Exit status of a run ended by SIGTERM or SIGHUP (128 + SIGTERM).
inline constexpr int kTerminatedStatus = 143;

// devices must outlive this object.
class BreakHandler {
 public:
  explicit BreakHandler(PracticeDevices& devices) : devices_(devices) {}

  // Runs `body` and returns its status, or ends the run as its exception
  // asks: 0 after Ctrl-Break and at the end of a redirected input, 1 after a
  // run-time report, kTerminatedStatus after SIGTERM/SIGHUP. The sound is
  // stopped and the key line released on every way out but the end of input,
  // where what was read finishes sounding.
  int run(const std::function<int()>& body);

 private:
  void stopSoundAndLine();

  PracticeDevices& devices_;
};

}  // namespace cwsuite::practice
