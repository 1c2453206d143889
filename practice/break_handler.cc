#include "practice/break_handler.h"

#include "core/console/keyboard.h"
#include "platform/file_system.h"

namespace cwsuite::practice {

int BreakHandler::run(const std::function<int()>& body) {
  try {
    return body();
  } catch (const cwsuite::BreakRequested&) {
    devices_.keyboard.discardTypeAhead();
    devices_.screen.write("*Break*");
    stopSoundAndLine();
    return 0;
  } catch (const cwsuite::InputEnded&) {
    // Redirected input at its end: let what was read finish sounding.
    try {
      devices_.sound.drain();
    } catch (const cwsuite::BreakRequested&) {
      stopSoundAndLine();
    } catch (const cwsuite::TerminateRequested&) {
      // SIGTERM or SIGHUP while the last sounds play out.
      stopSoundAndLine();
      return kTerminatedStatus;
    }
    return 0;
  } catch (const cwsuite::TerminateRequested&) {
    stopSoundAndLine();
    return kTerminatedStatus;
  } catch (const cwsuite::RunTimeError& report) {
    // The run-time report on a line of its own; a failure must not exit 0.
    if (devices_.screen.column() != 1) devices_.screen.writeLine("");
    devices_.screen.writeLine(report.what());
    stopSoundAndLine();
    return 1;
  }
}

void BreakHandler::stopSoundAndLine() {
  devices_.sound.request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
  if (devices_.keyLineScheduler != nullptr)
    devices_.keyLineScheduler->releaseNow();
}

}  // namespace cwsuite::practice
