/*
 * Runs a contest on the terminal and writes its log twice, an empty one before the terminal is
 * taken and the full one after the contest. The devices live in an inner block, so the terminal is
 * back to normal before the summary is printed. One mix of voices joins the parts: the sound
 * output is opened with it, the field opens its stations' voices on it, and the session is then
 * given that field.
 */
#include "practice/program/pileup_live.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"
#include "devices/disk_state_store.h"
#include "devices/key_line_device.h"
#include "devices/key_line_thread.h"
#include "devices/monotonic_clock.h"
#include "devices/realtime_priority.h"
#include "devices/disk_file_system.h"
#include "devices/sound_output.h"
#include "devices/terminal_session.h"
#include "practice/break_handler.h"
#include "practice/pileup/cabrillo_log.h"
#include "practice/pileup/pileup_field.h"
#include "practice/pileup/pileup_session.h"
#include "practice/pileup/pileup_sound.h"
#include "practice/program/run_status.h"

namespace cwsuite::practice {
namespace {

constexpr float kDefaultUserWpm = 28;

float userSpeed(const RunOptions& run) {
  if (!run.wordsPerMinute) return kDefaultUserWpm;
  try {
    const float wpm = std::stof(*run.wordsPerMinute);
    // The comparison also turns away NaN, and text that stof cannot read ends at the same message:
    // 4, 100 and "fast" are refused, 5 and 99 pass.
    if (wpm >= 5 && wpm <= 99) return wpm;
  } catch (const std::exception&) {
  }
  throw cwsuite::UsageError("--wpm with --pileup takes your speed, 5 to 99 wpm");
}

}  // namespace

int runPileupLive(const char* program, const Edition& edition,
                  const ProgramOptions& options, cwsuite::NoticeLog& notices) {
  const float wpm = userSpeed(options.run);
  const float pitch = options.run.toneFrequency.value_or(edition.startPitch);
  const PileupOptions& pileupOptions = options.pileup;
  // The calls of --scp, read before anything starts.
  cwsuite::DiskFileSystem disk;
  std::vector<std::string> known = knownCalls(pileupOptions, disk);
  // The log's place, tried now: an empty log stands there until the whole
  // one replaces it.
  cwsuite::DiskStateStore store;
  // Taken once, in whole seconds, and used for both writes, so the empty log and the full one are
  // given the same start.
  const auto start = std::chrono::floor<std::chrono::seconds>(
      std::chrono::system_clock::now());
  store.replace(pileupOptions.logPath, formatCabrillo(pileupOptions.myCall, {}, start));

  cwsuite::MonotonicClock clock;
  std::unique_ptr<cwsuite::KeyingLine> keyingLine;
  if (edition.usesKeyLine) {
    keyingLine = cwsuite::openKeyingLine(options.keyLine, clock, notices);
  }
  PileupSound sound = pileupSound(options.style, pileupOptions, pitch);
  PileupField field(edition.alphabet(), sound.pileup, pitch, sound.loudest,
                    *sound.style.seed, std::move(known));
  // Declared outside the block because its contest is read after the terminal is given back. The
  // keyboard, screen and sequencer it was built on are gone by then, so only results may be asked
  // of it there.
  std::unique_ptr<PileupSession> session;
  int status = 0;
  {
    cwsuite::Screen screen;
    cwsuite::TerminalSession terminal(cwsuite::TerminalSession::Mode::kFullScreen,
                                   &screen, clock);
    cwsuite::Keyboard keyboard(clock, terminal.keys());
    keyboard.setIdleHook([&terminal, &notices, program] {
      for (const std::string& line : notices.takeUnshown())
        terminal.showNotice(std::string(program) + ": " + line);
      terminal.present();
    });
    // The block ends in reverse order: the sound output, which is handed this thread, goes first,
    // then the thread, and the line it keys outlives both.
    std::unique_ptr<cwsuite::KeyLineThread> scheduler;
    if (keyingLine && dynamic_cast<cwsuite::NoKeyLine*>(keyingLine.get()) == nullptr) {
      scheduler = std::make_unique<cwsuite::KeyLineThread>(
          *keyingLine, clock, cwsuite::initKeyingLine(*keyingLine));
    }
    std::unique_ptr<cwsuite::SoundOutput> output = cwsuite::openSoundOutput(
        options.sound, clock, keyboard, scheduler.get(), notices, sound.style);
    // No device: the stations are keyed into a mix nobody renders.
    if (sound.style.voices->rate() == 0) sound.style.voices->open(sound.style.rate);
    // The mix must have its rate by now, from the output or from the line above, and the voices
    // must be open before the session starts.
    field.openVoices(*sound.style.voices);
    session = std::make_unique<PileupSession>(
        PileupDevices{clock, keyboard, screen, output->sequencer()},
        edition.alphabet(), field, pileupOptions, wpm, pitch);
    terminal.setRealtimeWaits(cwsuite::raiseToRealtime(cwsuite::kProgramPriority));
    status = runToStatus(terminal, [&] {
      session->run(options.run.minutes);
      // A terminated contest can also return from run() normally, so the session is asked and the
      // status set here.
      return session->terminated() ? kTerminatedStatus : 0;
    });
  }
  const PileupContest& contest = session->contest();
  std::cout << formatPileupSummary(
      contest.summary(session->started(), session->ended()), contest.logged());
  try {
    store.replace(pileupOptions.logPath,
                  formatCabrillo(pileupOptions.myCall, contest.logged(), start));
    std::cout << "Log written to " << pileupOptions.logPath << "\n";
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
    // A status left by a signal is kept: 143 after SIGTERM stays 143, while a finished contest
    // goes from 0 to 1.
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace cwsuite::practice
