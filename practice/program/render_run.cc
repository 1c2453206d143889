#include "practice/program/render_run.h"

#include <memory>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/render_key_line.h"
#include "core/system/errors.h"
#include "core/system/render_clock.h"
#include "devices/disk_file_system.h"
#include "devices/render_session.h"
#include "devices/sound_output.h"
#include "devices/system_time_of_day.h"
#include "devices/trace_key_line.h"
#include "practice/practice_engine.h"
#include "practice/program/run_status.h"

namespace practice {

void checkRenderable(const Edition& edition, const RenderRequest& request) {
  const RunOptions& run = request.run;
  // A Koch lesson with practice material only limits the material's
  // characters; alone it is a drill that waits for the keyboard.
  if (run.kochLesson && !run.material) {
    throw core::UsageError(
        "--render cannot run a Koch lesson: it waits for the keyboard");
  }
  if (run.speedTest) {
    throw core::UsageError(
        "--render cannot run the speed test: it waits for the keyboard");
  }
  if (!run.source) {
    throw core::UsageError(
        "--render needs --source: a practice file, or random with --groups "
        "or --minutes");
  }
  if (*run.source == "keyboard") {
    throw core::UsageError(
        "--render cannot wait for the keyboard: give --source=FILE or "
        "--source=random");
  }
  if (!run.wordsPerMinute) {
    throw core::UsageError(
        "--render needs --wpm: nobody is there to answer "
        "the speed question");
  }
  if (run.response.value_or(false)) {
    throw core::UsageError(
        "--render cannot run the response drill: it waits for the keyboard");
  }
  if (*run.source == "random" && !run.groups && !run.minutes) {
    throw core::UsageError(
        "--render needs --groups or --minutes to end a "
        "random run");
  }
  if (run.material && !run.groups && !run.minutes) {
    throw core::UsageError(
        "--render needs --groups (items) or --minutes to end a run of "
        "practice material");
  }
  using Sound = core::SoundChoice::Kind;
  if (request.sound.kind != Sound::kFile &&
      request.sound.kind != Sound::kNone) {
    throw core::UsageError(
        "--render writes a sound file: give --sound=file:PATH or --sound=none");
  }
  using Line = core::KeyLineChoice::Kind;
  if (edition.usesKeyLine && request.keyLine.named &&
      request.keyLine.kind != Line::kTrace &&
      request.keyLine.kind != Line::kNone) {
    throw core::UsageError(
        "--render keys no serial port: give --key-line=trace:PATH or none");
  }
}

int renderPractice(const Edition& edition, const RenderRequest& request,
                   core::NoticeLog& notices) {
  // Nobody is there to answer: a response question not answered on the
  // command line is answered no.
  RunOptions run = request.run;
  if (!run.response) run.response = false;
  core::RenderClock clock;
  // The trace counts its milliseconds from the run's start. The default
  // serial port is never opened: a rendered run keys no transmitter.
  std::unique_ptr<core::KeyingLine> keyingLine;
  if (edition.usesKeyLine &&
      request.keyLine.kind == core::KeyLineChoice::Kind::kTrace) {
    keyingLine = std::make_unique<core::TraceKeyLine>(request.keyLine.path,
                                                      clock, notices);
  }
  core::Screen screen;
  core::RenderSession session(screen, clock);
  if (request.run.groups) session.countGroups(*request.run.groups);
  if (request.run.minutes) session.timeMinutes(*request.run.minutes);
  core::Keyboard keyboard(clock, session.keys());
  keyboard.setIdleHook([&notices, &session] {
    session.checkOutput();
    if (notices.lost()) throw OutputLost{};
  });
  std::unique_ptr<core::RenderKeyLine> scheduler;
  if (keyingLine) {
    scheduler = std::make_unique<core::RenderKeyLine>(
        *keyingLine, core::initKeyingLine(*keyingLine), clock);
  }
  std::unique_ptr<core::SoundOutput> sound;
  try {
    // A FIFO with no reader is waited for on the keyboard.
    sound = core::openSoundOutput(request.sound, clock, keyboard,
                                  scheduler.get(), notices, request.style);
  } catch (const core::TerminateRequested&) {
    return 128 + session.terminateSignal();
  } catch (const core::BreakRequested&) {
    return 0;
  }
  core::DiskFileSystem disk;
  const std::unique_ptr<core::FileSystem> files = session.countingFiles(disk);
  core::SystemTimeOfDay timeOfDay;
  PracticeDevices devices{{clock, session.keys(), sound->sequencer(), *files,
                           timeOfDay, scheduler.get(), true, true},
                          screen,
                          keyboard};
  return runToStatus(session,
                     [&] { return runPractice(edition, devices, run); });
}

}  // namespace practice
