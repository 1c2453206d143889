// linesend's entry: opens the devices the command line names, runs the
// keyer, and turns what ends it into the exit status. RAII releases the key
// line and restores the terminal on every way out.
#include "linesend/program/keyer_program.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "core/console/keyboard.h"
#include "core/options/option_parser.h"
#include "core/system/clock_waiter.h"
#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "cwsuite_version.h"
#include "devices/contact_input_device.h"
#include "devices/delayed_key_line.h"
#include "devices/key_line_device.h"
#include "devices/key_port_switch.h"
#include "devices/loss_checked_line.h"
#include "devices/monotonic_clock.h"
#include "devices/realtime_priority.h"
#include "devices/serial_port_policy.h"
#include "devices/sound_output.h"
#include "devices/standard_descriptors.h"
#include "devices/terminal_paddle.h"
#include "devices/terminal_session.h"
#include "devices/udp_port.h"
#include "linesend/keyer.h"
#include "linesend/keyer_alphabet.h"
#include "linesend/keyer_console.h"
#include "linesend/keyer_options.h"
#include "platform/clock.h"
#include "platform/waiter.h"

namespace cwsuite::linesend {
namespace {

int run(int argc, char* argv[]) {
  const cwsuite::linesend::KeyerOptions options =
      cwsuite::linesend::parseKeyerOptions(argc, argv);
  if (options.help) {
    std::cout << cwsuite::linesend::keyerUsage();
    return 0;
  }
  if (options.version) {
    std::cout << "linesend " << cwsuite::kVersion << "\n";
    return 0;
  }

  cwsuite::MonotonicClock clock;
  // The console scrolls: a device's trouble is shown at once, on stderr.
  cwsuite::NoticeStream notices(std::cerr, "linesend: ");
  // The side tone never waits: each tone is stopped before the next starts.
  cwsuite::ClockWaiter waiter(clock);
  // Destroyed last: the line is released after everything else has stopped.
  cwsuite::KeyLineChoice keyLine = options.keyLine;
  keyLine.inverted = options.invert;
  cwsuite::KeyPortSwitch keyPort(
      keyLine, clock, notices,
      cwsuite::SerialPortPolicy(options.networkPortsOff, options.networkPorts));
  // PTT is released after the key line (destroyed first).
  std::unique_ptr<cwsuite::KeyingLine> pttLine;
  if (options.ptt) {
    pttLine = cwsuite::openPttLine(*options.ptt, keyPort.port(), clock, notices);
  }
  std::unique_ptr<cwsuite::UdpPort> port;
  if (options.listen) {
    port = std::make_unique<cwsuite::UdpPort>(*options.listen);
    notices.notice("listening on " + options.listen->host + ":" +
                   std::to_string(port->boundPort()) + " (UDP)");
  }
  const auto sound =
      cwsuite::openSoundOutput(options.sound, clock, waiter, nullptr, notices);
  cwsuite::TerminalSession session(cwsuite::TerminalSession::Mode::kLines, nullptr,
                                clock);
  cwsuite::linesend::KeyerConsole console(session.keys(), std::cout);
  // A network keyer's side tone is heard the sound output's latency after it
  // is asked for: the key line and PTT follow it by as much, so that the
  // transmitter and the side tone agree, while the keying keeps its own
  // exact timing. Without --listen the line is keyed at once, as ever, and
  // so it is with a hand key, which keys a transmitter as the hand moves,
  // unless --line-follows-tone asks for the heard tone.
  // The delay is the latency the next tone will be laid with, read when a
  // mark (or a PTT period) begins and held to its end: a delay read afresh
  // at every edge would move the line's own edges, and a PTT period that
  // changed its delay could let the key go down before PTT.
  cwsuite::HeldDelay toneDelay(
      [&sound] { return sound->sink().latencyForLay(); });
  const bool inStep =
      cwsuite::linesend::keyLineFollowsTone(options) && sound->latency() > cwsuite::Nanos::zero();
  // The keyer keys the line from this thread, on the step deadlines; the
  // threads that key a delayed line, made next, take its priority.
  session.setRealtimeWaits(cwsuite::becomeTimingThread(cwsuite::kKeyLinePriority));
  std::unique_ptr<cwsuite::DelayedKeyLine> delayedPtt;
  if (inStep) {
    keyPort.followTone(toneDelay);
    if (pttLine) {
      delayedPtt =
          std::make_unique<cwsuite::DelayedKeyLine>(*pttLine, clock, toneDelay);
    }
  }
  // The delayed key line stops before the tone delay and the sound it reads
  // go, and before PTT's.
  struct StopFollowing {
    cwsuite::KeyPortSwitch& keyPort;
    ~StopFollowing() { keyPort.stopFollowingTone(); }
  } stopFollowing{keyPort};
  cwsuite::LossCheckedLine checkedLine(
      [&keyPort]() -> cwsuite::KeyingLine& { return keyPort.current(); },
      notices);
  cwsuite::linesend::Keyer keyer(cwsuite::linesend::keyerAlphabet(), checkedLine,
                        sound->sequencer(), clock, console, options.step);
  keyer.setLongestKeyDown(options.longestKeyDown);
  if (options.wpm) keyer.setStartRate(*options.wpm);
  // After a stop and continue the element the stop cut is not finished: the
  // count of steps starts again from now, so no late elements follow.
  session.setContinueHook([&console] { console.restartTimeline(); });
  if (pttLine) {
    keyer.setPtt({delayedPtt ? delayedPtt.get() : pttLine.get(),
                  options.pttLead, options.pttTail});
  }
  if (port) {
    // The socket wakes the keyer's waits: nothing is looked at while idle.
    session.watchBesideKeys(port->descriptor());
    keyer.listen(*port);
    // The key line moves to another serial port of the same kind.
    keyer.setDeviceChanger(
        [&keyPort](const std::string& path) { return keyPort.moveTo(path); });
  }
  std::unique_ptr<cwsuite::ContactInput> paddle;
  if (options.paddle) {
    // A replayed file is always readable: the keyer's waits need a device or
    // a FIFO, which wake them only when there is something.
    std::error_code error;
    if (options.paddle->source == cwsuite::PaddleChoice::Source::kEvdev &&
        std::filesystem::is_regular_file(options.paddle->target, error)) {
      throw cwsuite::UsageError("--paddle=evdev: needs an input device or a FIFO, not a file");
    }
    if (options.paddle->source == cwsuite::PaddleChoice::Source::kTerminal) {
      // The terminal's own Ctrl keys: the protocol is taken on with the
      // session and given up before it; a terminal that does not answer is
      // refused before the banner (a usage error, the terminal restored).
      auto terminal = std::make_unique<cwsuite::TerminalPaddle>(session, options.paddle->kittyKeys, clock);
      try {
        terminal->awaitAnswer();
      } catch (const cwsuite::BreakRequested&) {
        return 0;
      } catch (const cwsuite::TerminateRequested&) {
        const int signal = session.terminateSignal();
        return signal != 0 ? 128 + signal : 1;
      }
      paddle = std::move(terminal);
    } else {
      paddle = cwsuite::openContactInput(*options.paddle, clock);
    }
    // The hand key's descriptor wakes the keyer's waits beside the keys and
    // the socket; once it has gone it is no longer watched.
    if (paddle->readableDescriptor() >= 0) session.watchBesideKeys(paddle->readableDescriptor());
    keyer.usePaddle(*paddle, options.paddleChoice,
                    [&session](int fd) { if (fd >= 0) session.stopWatching(fd); });
  }
  try {
    keyer.runKeyer();
  } catch (const cwsuite::TerminateRequested&) {
    const int signal = session.terminateSignal();
    return signal != 0 ? 128 + signal : 1;
  } catch (const cwsuite::OutputLost&) {
    return 1;  // the notice said what was lost
  }
  return notices.lost() ? 1 : 0;
}

}  // namespace

int runKeyerProgram(int argc, char* argv[]) {
  cwsuite::openClosedStandardDescriptors();
  try {
    return run(argc, argv);
  } catch (const cwsuite::UsageError& e) {
    cwsuite::printUsageError(std::cerr, "linesend", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "linesend: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace cwsuite::linesend
