#include "practice/program/practice_program.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/key_line_option.h"
#include "core/options/option_parser.h"
#include "core/options/sound_device_options.h"
#include "core/keyline/no_key_line.h"
#include "core/sound/sound_option.h"
#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "cwsuite_install_paths.h"
#include "cwsuite_version.h"
#include "devices/disk_file_system.h"
#include "devices/disk_state_store.h"
#include "devices/key_line_device.h"
#include "devices/key_line_scheduler.h"
#include "devices/monotonic_clock.h"
#include "devices/realtime_priority.h"
#include "devices/sound_output.h"
#include "devices/system_time_of_day.h"
#include "devices/terminal.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "practice/practice_engine.h"
#include "practice/statistics_file.h"
#include "practice/program/render_run.h"
#include "practice/program/run_status.h"

namespace practice {
namespace {

struct Options {
  core::SoundChoice sound;
  core::SoundStyle style;
  bool rateGiven = false;
  core::KeyLineChoice keyLine = core::defaultKeyLineChoice();
  RunOptions run;
  bool render = false;
  bool help = false;
  bool version = false;
};

// The program's options, each stored into `options` as it is parsed. An
// edition without a key line has no --key-line.
core::OptionParser optionParser(const char* program, const Edition& edition,
                                Options& options) {
  core::OptionParser parser(
      program, "[OPTION]...",
      std::string("Morse code practice: characters from a file, the keyboard "
                  "or random\ngroups, sounded and echoed") +
          (edition.usesKeyLine ? ", with the serial key line keyed in step"
                               : "") +
          ".\n");
  core::SoundStyle& style = options.style;
  core::addSoundDeviceOptions(parser, options.sound)
      .value("rate", "HZ",
             "a sound file's sample rate, 8000 to 96000 (default 48000)",
             [&options](std::string_view v) {
               core::parseRateOption(v, options.style);
               options.rateGiven = true;
             })
      .value(
          "quality", "Q", "a lossy file's quality, 0 (smallest) to 10 (best)",
          [&style](std::string_view v) { core::parseQualityOption(v, style); })
      .value("rise", "MS",
             "the tone's rise and fall time, 1 to 10 ms (default 5)",
             [&style](std::string_view v) { core::parseRiseOption(v, style); })
      .value("noise", "DB",
             "band noise at that signal-to-noise ratio in 500 Hz, -10 to 60",
             [&style](std::string_view v) { core::parseNoiseOption(v, style); })
      .value("qsb", "PERIOD",
             "the signal fades and returns over PERIOD seconds, 1 to 600",
             [&style](std::string_view v) { core::parseQsbOption(v, style); })
      .value("seed", "N", "the same noise and fading on every run",
             [&style](std::string_view v) { core::parseSeedOption(v, style); });
  if (edition.usesKeyLine) {
    parser.value("key-line", "DEVICE",
                 "break:PATH, dtr:PATH, rts:PATH, trace:PATH or none "
                 "(default break:/dev/ttyS0, used only if it opens)",
                 [&options](std::string_view v) {
                   options.keyLine = core::parseKeyLineOption(v);
                 });
  }
  RunOptions& run = options.run;
  parser
      .value("source", "SOURCE",
             "answers the source question: random, keyboard or a file (the "
             "introduction then takes no key)",
             [&run](std::string_view v) { setSource(run, v); })
      .value("response", "yes|no", "answers the response question",
             [&run](std::string_view v) { setResponse(run, v); })
      .value("wpm", "N", "answers the speed question",
             [&run](std::string_view v) { setWordsPerMinute(run, v); })
      .value("tone", "HZ", "the start pitch (37 to 32766)",
             [&run](std::string_view v) { setToneFrequency(run, v); })
      .value("groups", "N", "a random run ends after N groups",
             [&run](std::string_view v) { setGroups(run, v); })
      .value("minutes", "M", "a random run ends after M minutes",
             [&run](std::string_view v) { setMinutes(run, v); })
      .value("effective-wpm", "E",
             "gaps stretched to E wpm overall, characters at the typed speed "
             "(E at most that speed)",
             [&run](std::string_view v) { setEffectiveWordsPerMinute(run, v); })
      .optionalValue("koch", "N",
                     "a Koch lesson over the first N+1 characters (default: "
                     "where the statistics left off, else 1)",
                     [&run](std::string_view v) { setKochLesson(run, v); })
      .value("stats", "FILE",
             "keep the drill statistics in FILE (with --koch by default in "
             "$XDG_STATE_HOME/cwsuite)",
             [&run](std::string_view v) { setStatisticsFile(run, v); })
      .value("spacing", "classic|standard",
             "standard: gaps of 3 and 7 units at every speed (default classic)",
             [&run](std::string_view v) { setSpacing(run, v); })
      .flag("render", '\0',
            "the whole run at once into the --sound file, on its own clock, "
            "the text on standard output (with --source, --wpm and, for "
            "random groups, --groups or --minutes)",
            [&options] { options.render = true; })
      .helpAndVersion(options.help, options.version);
  return parser;
}

RenderRequest renderRequest(const Options& options) {
  return {options.sound, options.style, options.keyLine, options.run};
}

// Where the statistics go: the file given, with a Koch lesson the program's
// file under the state folder, else nowhere ("").
std::string statisticsPathOf(const char* program, const RunOptions& run) {
  if (run.statisticsFile) return *run.statisticsFile;
  if (!run.kochLesson) return "";
  const std::string home = core::stateHome();
  if (home.empty())
    throw core::UsageError(
        "no place for the statistics (neither XDG_STATE_HOME nor HOME is "
        "set): give --stats=FILE");
  return home + "/cwsuite/" + std::string(program) + ".stats";
}

// After the last screen: the drill's table and the lesson reached.
void printSummary(const PracticeRecord& record) {
  if (record.run.empty()) return;
  std::cout << "\n" << formatTable(record.run);
  if (record.review) {
    std::cout << "Koch lesson " << record.lesson << " reviewed";
    if (record.history.lesson != 0)
      std::cout << "; the lesson reached stays " << record.history.lesson;
    std::cout << "\n";
  } else if (record.run.lesson != 0) {
    std::cout << "Koch lesson " << record.run.lesson;
    if (!record.advances.empty()) {
      std::cout << ", advanced by";
      for (const std::string& c : record.advances) std::cout << " " << c;
    }
    std::cout << "\n";
  }
}

// Each kept notice on a line of its own, named by the program.
void printNotices(const char* program, const core::NoticeLog& notices) {
  for (const std::string& line : notices.lines()) {
    if (!line.empty()) std::cerr << program << ": " << line << "\n";
  }
}

int practise(const char* program, const Edition& edition,
             const Options& options, core::NoticeLog& notices,
             Statistics history, PracticeRecord& record) {
  core::MonotonicClock clock;
  // Opened before the terminal is taken, so a refusal prints plainly. An
  // edition without a key line never opens the serial port.
  std::unique_ptr<core::KeyingLine> keyingLine;
  if (edition.usesKeyLine) {
    keyingLine = core::openKeyingLine(options.keyLine, clock, notices);
  }
  core::Screen screen;
  core::TerminalSession session(core::TerminalSession::Mode::kFullScreen,
                                &screen, clock);
  core::Keyboard keyboard(clock, session.keys());
  // Before each wait: the terminal brought up to date, and a run that has
  // lost output it was asked to write (a full disk) ended now.
  keyboard.setIdleHook([&session, &notices, program] {
    // A device that failed (at start or since) is said at once.
    for (const std::string& line : notices.takeUnshown())
      session.showNotice(std::string(program) + ": " + line);
    session.present();
    if (notices.lost()) throw OutputLost{};
  });
  // The thread keys the line as the tones are heard, with the values found;
  // a line that is not there needs no thread (its waits cost CPU).
  std::unique_ptr<core::KeyLineThread> scheduler;
  if (keyingLine && dynamic_cast<core::NoKeyLine*>(keyingLine.get()) == nullptr) {
    scheduler = std::make_unique<core::KeyLineThread>(
        *keyingLine, clock, core::initKeyingLine(*keyingLine));
  }
  std::unique_ptr<core::SoundOutput> sound = core::openSoundOutput(
      options.sound, clock, keyboard, scheduler.get(), notices, options.style);
  // The screen follows the ear as the key line does: what is written is
  // shown when the sound laid by then is heard (at once with no device).
  core::SoundOutput* heard = sound.get();
  keyboard.setIdleHookDelay([heard] { return heard->latency(); });
  struct ForgetDelay {
    core::Keyboard& keyboard;
    ~ForgetDelay() { keyboard.setIdleHookDelay({}); }
  } forgetDelay{keyboard};
  // A FIFO or device with nothing to give waits on the keyboard, so
  // Ctrl-Break and SIGTERM still end the run.
  core::DiskFileSystem files(clock, keyboard, &notices);
  core::SystemTimeOfDay timeOfDay;
  PracticeDevices devices{{clock, session.keys(), sound->sequencer(), files,
                           timeOfDay, scheduler.get(), !core::stdinIsTerminal(),
                           !core::stdoutIsTerminal()},
                          screen,
                          keyboard};
  // After a stop (SIGTSTP) and continue: the tone the stop cut and the one
  // laid after it are dropped, with their key-line edges, and the next
  // element starts from now rather than in a burst of late ones.
  session.setContinueHook([&sound, &scheduler] {
    sound->sequencer().request(core::kSilenceHertz, core::Ticks(0));
    if (scheduler) scheduler->releaseNow();
  });
  // The tones are laid from this thread.
  core::raiseToRealtime(core::kProgramPriority);
  return runToStatus(session, [&] {
    return runPractice(edition, devices, options.run, std::move(history),
                       &record);
  });
}

}  // namespace

int runPracticeProgram(const char* program, const Edition& edition, int argc,
                       char** argv) {
  // Notices from the devices are kept while the terminal shows the screen and
  // printed once it is back to normal.
  core::NoticeLog notices;
  int status = 0;
  try {
    Options options;
    options.run.installedPracticeFile = cwsuite::kInstalledPracticeFile;
    const core::OptionParser parser = optionParser(program, edition, options);
    parser.parse(argc, argv);
    core::checkSoundStyle(options.style, options.sound, options.rateGiven);
    checkRunOptions(options.run);
    if (options.render) checkRenderable(edition, renderRequest(options));
    if (options.help) {
      std::cout << parser.usage();
      return 0;
    }
    if (options.version) {
      std::cout << program << " " << cwsuite::kVersion << "\n";
      return 0;
    }
    if (options.render) {
      status = renderPractice(edition, renderRequest(options), notices);
    } else {
      // The statistics are read before the terminal is taken: a file that
      // is not one is refused plainly and left as it is.
      core::DiskStateStore store;
      const std::string statisticsPath =
          statisticsPathOf(program, options.run);
      Statistics history;
      if (!statisticsPath.empty()) {
        // Only the program's own state folder is made; a file given is
        // written where it is, and must be writable before the first sound.
        if (!options.run.statisticsFile)
          store.makeFolders(statisticsPath.substr(0, statisticsPath.rfind('/')));
        history = loadStatistics(store, statisticsPath);
        store.checkWritable(statisticsPath);
      }
      PracticeRecord record;
      status = practise(program, edition, options, notices, std::move(history),
                        record);
      // The table belongs to runs that keep statistics: a plain run ends
      // with its last screen and nothing after it.
      if (!statisticsPath.empty()) {
        printSummary(record);
        if (!record.run.empty())
          saveStatistics(store, statisticsPath, record.run);
      }
    }
    // A sound file is complete only once its output is closed, at the end.
    if (notices.lost() && status == 0) status = 1;
  } catch (const core::UsageError& e) {
    core::printUsageError(std::cerr, program, e.what());
    return 2;
  } catch (const std::exception& e) {
    // A device that cannot be used (core::DeviceError) or a system failure.
    printNotices(program, notices);
    std::cerr << program << ": " << e.what() << "\n";
    return 1;
  }
  printNotices(program, notices);
  return status;
}

}  // namespace practice
