#include "practice/program/live_run.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/no_key_line.h"
#include "devices/contact_input_device.h"
#include "devices/disk_file_system.h"
#include "devices/key_line_device.h"
#include "devices/key_line_thread.h"
#include "devices/monotonic_clock.h"
#include "devices/realtime_priority.h"
#include "devices/sound_output.h"
#include "devices/system_time_of_day.h"
#include "devices/terminal_session.h"
#include "devices/terminal_paddle.h"
#include "practice/practice_engine.h"
#include "practice/practice_loop.h"
#include "practice/program/run_status.h"
#include "practice/send_practice.h"

namespace cwsuite::practice {
namespace {

// What the run does between the engine's steps. The engine yields only
// where it waits (for a key, a sound or the clock), so the keyboard calls
// this before each of its waits: the screen is drawn then, and a run that
// has lost output it was asked to write (a full disk) ends there.
class BetweenSteps {
 public:
  BetweenSteps(const char* program, cwsuite::TerminalSession& session,
               cwsuite::NoticeLog& notices)
      : program_(program), session_(session), notices_(notices) {}

  void operator()() {
    showNewNotices();
    session_.present();
    endIfOutputLost();
  }

 private:
  // A device that failed (at start or since) is said at once.
  void showNewNotices() {
    for (const std::string& line : notices_.takeUnshown())
      session_.showNotice(std::string(program_) + ": " + line);
  }
  void endIfOutputLost() {
    if (notices_.lost()) throw OutputLost{};
  }

  const char* program_;
  cwsuite::TerminalSession& session_;
  cwsuite::NoticeLog& notices_;
};

}  // namespace

int runLive(const char* program, const Edition& edition,
            const ProgramOptions& options, cwsuite::NoticeLog& notices,
            Statistics history, PracticeRecord& record) {
  cwsuite::MonotonicClock clock;
  // Opened before the terminal is taken, so a refusal prints plainly. An
  // edition without a key line never opens the serial port.
  std::unique_ptr<cwsuite::KeyingLine> keyingLine;
  if (edition.usesKeyLine) {
    keyingLine = cwsuite::openKeyingLine(options.keyLine, clock, notices);
  }
  // The hand key of the sending drill, opened before the terminal too.
  std::unique_ptr<cwsuite::ContactInput> paddle;
  const bool terminalPaddle =
      options.sending && options.paddle->source == cwsuite::PaddleChoice::Source::kTerminal;
  if (options.sending && !terminalPaddle) {
    paddle = cwsuite::openContactInput(*options.paddle, clock);
  }
  // The hand key writes the line itself unless it follows the heard tone.
  const bool paddleKeysLine = options.sending && !options.send.lineFollowsTone;
  cwsuite::Screen screen;
  cwsuite::TerminalSession session(cwsuite::TerminalSession::Mode::kFullScreen,
                                &screen, clock);
  // A hand key on the terminal's keys is taken on with the session and given
  // up before it.
  std::unique_ptr<cwsuite::ContactInput> sessionPaddle;
  if (terminalPaddle) {
    sessionPaddle = std::make_unique<cwsuite::TerminalPaddle>(session, options.paddle->kittyKeys, clock);
  }
  cwsuite::Keyboard keyboard(clock, session.keys());
  keyboard.setIdleHook(BetweenSteps(program, session, notices));
  // The thread keys the line as the tones are heard, with the values found;
  // a line that is not there needs no thread (its waits cost CPU).
  std::unique_ptr<cwsuite::KeyLineThread> scheduler;
  if (keyingLine && dynamic_cast<cwsuite::NoKeyLine*>(keyingLine.get()) == nullptr &&
      !paddleKeysLine) {
    scheduler = std::make_unique<cwsuite::KeyLineThread>(
        *keyingLine, clock, cwsuite::initKeyingLine(*keyingLine));
  }
  std::unique_ptr<cwsuite::SoundOutput> sound;
  try {
    // A sound file that is a FIFO with no reader is waited for on the
    // keyboard: Ctrl-Break and the terminating signals end the wait.
    sound = cwsuite::openSoundOutput(options.sound, clock, keyboard,
                                  scheduler.get(), notices, options.style);
  } catch (const cwsuite::TerminateRequested&) {
    const int signal = session.terminateSignal();
    return signal != 0 ? 128 + signal : kTerminatedStatus;
  } catch (const cwsuite::BreakRequested&) {
    return 0;
  }
  // The screen follows the ear as the key line does: what is written is
  // shown when the sound laid by then is heard (at once with no device, and
  // before the first tone).
  cwsuite::SoundOutput* heard = sound.get();
  keyboard.setIdleHookDelay([heard] { return heard->screenDelay(); });
  struct ForgetDelay {
    cwsuite::Keyboard& keyboard;
    ~ForgetDelay() { keyboard.setIdleHookDelay({}); }
  } forgetDelay{keyboard};
  // A FIFO or device with nothing to give waits on the keyboard, so
  // Ctrl-Break and SIGTERM still end the run.
  cwsuite::DiskFileSystem files(clock, keyboard, &notices);
  cwsuite::SystemTimeOfDay timeOfDay;
  PracticeDevices devices{{clock, session.keys(), sound->sequencer(), files,
                           timeOfDay, scheduler.get(), !cwsuite::stdinIsTerminal(),
                           !cwsuite::stdoutIsTerminal()},
                          screen,
                          keyboard};
  // After a stop (SIGTSTP) and continue: the tone the stop cut and the one
  // laid after it are dropped, with their key-line edges, and the next
  // element starts from now rather than in a burst of late ones.
  session.setContinueHook([&sound, &scheduler] {
    sound->sequencer().request(cwsuite::kSilenceHertz, cwsuite::Ticks(0));
    if (scheduler) scheduler->releaseNow();
  });
  // The tones are laid from this thread.
  session.setRealtimeWaits(cwsuite::raiseToRealtime(cwsuite::kProgramPriority));
  if (options.sending) {
    // The keyboard wakes the hand key's waits, so Escape and Ctrl-Break
    // are heard while the drill listens to the key.
    cwsuite::ContactInput& hand = sessionPaddle ? *sessionPaddle : *paddle;
    hand.wakeOn(STDIN_FILENO);
    return runToStatus(session, [&] {
      return runSendPractice(edition, devices, options.run, options.send, hand,
                             paddleKeysLine ? keyingLine.get() : nullptr, history,
                             record, BetweenSteps(program, session, notices));
    });
  }
  return runToStatus(session, [&] {
    return runPractice(edition, devices, options.run, std::move(history),
                       &record);
  });
}

}  // namespace cwsuite::practice
