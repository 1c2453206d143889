/*
 * Decides whether a practice run can go ahead with nobody at the keyboard, then runs it against a
 * render clock instead of real time. The clock is shared by the trace line, the session, the
 * keyboard, the sound output and the practice engine, so they all keep the same time. The devices
 * are locals built in order of dependence, and each is destroyed before the ones it refers to.
 */
#include "practice/program/render_run.h"

#include <memory>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/render_key_line.h"
#include "core/system/errors.h"
#include "core/system/render_clock.h"
#include "devices/disk_file_system.h"
#include "devices/headless_session.h"
#include "devices/sound_output.h"
#include "devices/system_time_of_day.h"
#include "devices/trace_key_line.h"
#include "practice/practice_engine.h"
#include "practice/program/run_status.h"

namespace cwsuite::practice {

// The tests run in order and the first failure is the one reported. The test for a missing source
// must precede those that dereference run.source.
void checkRenderable(const Edition& edition, const RenderRequest& request) {
  const RunOptions& run = request.run;
  // A Koch lesson with practice material only limits the material's
  // characters; alone it is a drill that waits for the keyboard.
  if (run.kochLesson && !run.material) {
    throw cwsuite::UsageError(
        "--render cannot run a Koch lesson: it waits for the keyboard");
  }
  if (run.speedTest) {
    throw cwsuite::UsageError(
        "--render cannot run the speed test: it waits for the keyboard");
  }
  if (!run.source) {
    throw cwsuite::UsageError(
        "--render needs --source: a practice file, or random with --groups "
        "or --minutes");
  }
  if (*run.source == "keyboard") {
    throw cwsuite::UsageError(
        "--render cannot wait for the keyboard: give --source=FILE or "
        "--source=random");
  }
  if (!run.wordsPerMinute) {
    throw cwsuite::UsageError(
        "--render needs --wpm: nobody is there to answer "
        "the speed question");
  }
  // An unanswered response question passes, because renderPractice() answers it no.
  if (run.response.value_or(false)) {
    throw cwsuite::UsageError(
        "--render cannot run the response drill: it waits for the keyboard");
  }
  if (*run.source == "random" && !run.groups && !run.minutes) {
    throw cwsuite::UsageError(
        "--render needs --groups or --minutes to end a "
        "random run");
  }
  if (run.material && !run.groups && !run.minutes) {
    throw cwsuite::UsageError(
        "--render needs --groups (items) or --minutes to end a run of "
        "practice material");
  }
  using Sound = cwsuite::SoundChoice::Kind;
  if (request.sound.kind != Sound::kFile &&
      request.sound.kind != Sound::kNone) {
    throw cwsuite::UsageError(
        "--render writes a sound file: give --sound=file:PATH or --sound=none");
  }
  using Line = cwsuite::KeyLineChoice::Kind;
  // Only a choice marked as named is refused. An unnamed serial default passes, since
  // renderPractice() opens no line but a trace.
  if (edition.usesKeyLine && request.keyLine.named &&
      request.keyLine.kind != Line::kTrace &&
      request.keyLine.kind != Line::kNone) {
    throw cwsuite::UsageError(
        "--render keys no serial port: give --key-line=trace:PATH or none");
  }
}

int renderPractice(const Edition& edition, const RenderRequest& request,
                   cwsuite::NoticeLog& notices) {
  // Nobody is there to answer: a response question not answered on the
  // command line is answered no.
  RunOptions run = request.run;
  if (!run.response) run.response = false;
  cwsuite::RenderClock clock;
  // The trace counts its milliseconds from the run's start. The default
  // serial port is never opened: a rendered run keys no transmitter.
  std::unique_ptr<cwsuite::KeyingLine> keyingLine;
  // Otherwise keyingLine stays null, no scheduler is made, and the engine receives a null key
  // line.
  if (edition.usesKeyLine &&
      request.keyLine.kind == cwsuite::KeyLineChoice::Kind::kTrace) {
    keyingLine = std::make_unique<cwsuite::TraceKeyLine>(request.keyLine.path,
                                                      clock, notices);
  }
  cwsuite::Screen screen;
  cwsuite::HeadlessSession session(screen, clock);
  if (request.run.groups) session.countGroups(*request.run.groups);
  if (request.run.minutes) session.timeMinutes(*request.run.minutes);
  cwsuite::Keyboard keyboard(clock, session.keys());
  // Installed before the sound output is opened, because that may already wait on the keyboard.
  // Lost output surfaces as an exception from a wait, which unwinds the run.
  keyboard.setIdleHook([&notices, &session] {
    session.checkOutput();
    if (notices.lost()) throw OutputLost{};
  });
  std::unique_ptr<cwsuite::RenderKeyLine> scheduler;
  if (keyingLine) {
    scheduler = std::make_unique<cwsuite::RenderKeyLine>(
        *keyingLine, cwsuite::initKeyingLine(*keyingLine), clock);
  }
  std::unique_ptr<cwsuite::SoundOutput> sound;
  try {
    // A FIFO with no reader is waited for on the keyboard.
    sound = cwsuite::openSoundOutput(request.sound, clock, keyboard,
                                  scheduler.get(), notices, request.style);
  } catch (const cwsuite::TerminateRequested&) {
    // This wait lies outside runToStatus(), so its exceptions are turned into a status here:
    // SIGTERM, signal 15, gives 143.
    return 128 + session.terminateSignal();
  } catch (const cwsuite::BreakRequested&) {
    return 0;
  }
  cwsuite::DiskFileSystem disk;
  // The wrapper is built on disk, so disk is declared first and outlives it.
  const std::unique_ptr<cwsuite::FileSystem> files = session.countingFiles(disk);
  cwsuite::SystemTimeOfDay timeOfDay;
  PracticeDevices devices{{clock, session.keys(), sound->sequencer(), *files,
                           timeOfDay, scheduler.get(), true, true},
                          screen,
                          keyboard};
  // The local run is passed, not request.run, because only the copy has the response question
  // settled.
  return runToStatus(session,
                     [&] { return runPractice(edition, devices, run); });
}

}  // namespace cwsuite::practice
