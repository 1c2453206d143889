// linesend: keys Morse code on a serial line from the keyboard. Opens the
// devices the command line names, runs the keyer, and turns what ends it into
// the exit status. RAII releases the key line and restores the terminal on
// every way out.

#include <iostream>
#include <memory>

#include "core/console/keyboard.h"
#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "devices/key_line_device.h"
#include "devices/monotonic_clock.h"
#include "devices/realtime_priority.h"
#include "devices/sound_output.h"
#include "devices/terminal.h"
#include "linesend/keyer.h"
#include "linesend/keyer_alphabet.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_options.h"
#include "platform/clock.h"
#include "platform/waiter.h"

namespace {

int run(int argc, char* argv[]) {
  const linesend::KeyerOptions options =
      linesend::parseKeyerOptions(argc, argv);
  if (options.help) {
    std::cout << linesend::keyerUsage();
    return 0;
  }
  if (options.version) {
    std::cout << "linesend " CWSUITE_VERSION "\n";
    return 0;
  }

  core::MonotonicClock clock;
  // The console scrolls: a device's trouble is shown at once, on stderr.
  core::NoticeStream notices(std::cerr);
  // The side tone never waits: each tone is stopped before the next starts.
  core::ClockWaiter waiter(clock);
  // Destroyed last: the line is released after everything else has stopped.
  const std::unique_ptr<core::KeyingLine> line =
      core::openKeyingLine(options.keyLine, notices);
  const auto sound =
      core::openSoundOutput(options.sound, clock, waiter, nullptr, notices);
  core::TerminalSession session(core::TerminalSession::Mode::kLines, nullptr,
                                clock);
  linesend::KeyerConsole console(session.keys(), std::cout);
  linesend::Keyer keyer(linesend::keyerAlphabet(), *line, *sound, clock,
                        console, options.step);
  // The keyer keys the line from this thread, on the step deadlines.
  core::becomeTimingThread(core::kKeyLinePriority);
  try {
    keyer.runKeyer();
  } catch (const core::TerminateRequested&) {
    const int signal = session.terminateSignal();
    return signal != 0 ? 128 + signal : 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return run(argc, argv);
  } catch (const core::UsageError& e) {
    std::cerr << "linesend: " << e.what()
              << "\nTry 'linesend --help' for more information.\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "linesend: " << e.what() << '\n';
    return 1;
  }
}
