#include "practice/program/practice_program.h"

#include <getopt.h>

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/keyline/key_line_option.h"
#include "core/sound/sound_option.h"
#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "devices/disk_file_system.h"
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

namespace practice {
namespace {

struct Options {
  core::SoundChoice sound;
  core::SoundStyle style;
  bool rateGiven = false;
  core::KeyLineChoice keyLine = core::defaultKeyLineChoice();
  bool help = false;
  bool version = false;
};

void printUsage(const char* program, const Edition& edition,
                std::ostream& out) {
  out << "Usage: " << program << " [--sound=DEVICE]"
      << (edition.usesKeyLine ? " [--key-line=DEVICE]" : "") << "\n"
      << "       " << program << " --help | --version\n"
      << "Morse code practice: characters from a file, the keyboard or random\n"
         "groups, sounded and echoed"
      << (edition.usesKeyLine ? ", with the serial key line keyed in step" : "")
      << ".\n\n"
         "  --sound=DEVICE     default, alsa:NAME, file:PATH (.wav .flac "
         ".ogg .opus .mp3)\n"
         "                     or none\n"
         "  --rate=HZ          a sound file's sample rate, 8000 to 96000 "
         "(default 48000)\n"
         "  --quality=Q        a lossy file's quality, 0 (smallest) to 10 "
         "(best)\n"
         "  --rise=MS          the tone's rise and fall time, 1 to 10 ms "
         "(default 5)\n"
         "  --noise=DB         band noise at that signal-to-noise ratio in "
         "500 Hz, -10 to 60\n"
         "  --qsb=PERIOD       the signal fades and returns over PERIOD "
         "seconds, 1 to 600\n"
         "  --seed=N           the same noise and fading on every run\n"
         "  --latency=MS       a sound device's latency held at 5 to 500 ms\n"
         "                     (default: as short as the device allows)\n";
  if (edition.usesKeyLine) {
    out << "  --key-line=DEVICE  break:PATH, dtr:PATH, rts:PATH, trace:PATH or "
           "none\n"
           "                     (default break:/dev/ttyS0, used only if it "
           "opens)\n";
  }
  out << "  --help             this text\n"
         "  --version          the version\n";
}

Options parseOptions(const Edition& edition, int argc, char** argv) {
  enum {
    kSound = 1,
    kKeyLine,
    kHelp,
    kVersion,
    kRate,
    kQuality,
    kRise,
    kNoise,
    kQsb,
    kSeed,
    kLatency
  };
  std::vector<option> longOptions = {
      {"sound", required_argument, nullptr, kSound},
      {"rate", required_argument, nullptr, kRate},
      {"quality", required_argument, nullptr, kQuality},
      {"rise", required_argument, nullptr, kRise},
      {"noise", required_argument, nullptr, kNoise},
      {"qsb", required_argument, nullptr, kQsb},
      {"seed", required_argument, nullptr, kSeed},
      {"latency", required_argument, nullptr, kLatency},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
  };
  if (edition.usesKeyLine) {
    longOptions.push_back({"key-line", required_argument, nullptr, kKeyLine});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  Options options;
  std::chrono::nanoseconds latency{0};
  opterr = 0;
  for (;;) {
    const int found = getopt_long(argc, argv, ":", longOptions.data(), nullptr);
    if (found == -1) break;
    switch (found) {
      case kSound:
        options.sound = core::parseSoundOption(optarg);
        break;
      case kKeyLine:
        options.keyLine = core::parseKeyLineOption(optarg);
        break;
      case kRate:
        core::parseRateOption(optarg, options.style);
        options.rateGiven = true;
        break;
      case kQuality:
        core::parseQualityOption(optarg, options.style);
        break;
      case kRise:
        core::parseRiseOption(optarg, options.style);
        break;
      case kNoise:
        core::parseNoiseOption(optarg, options.style);
        break;
      case kQsb:
        core::parseQsbOption(optarg, options.style);
        break;
      case kSeed:
        core::parseSeedOption(optarg, options.style);
        break;
      case kLatency:
        latency = core::parseLatencyOption(optarg);
        break;
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      case ':':
        throw core::UsageError(std::string("option '") + argv[optind - 1] +
                               "' needs a value");
      default:
        throw core::UsageError(std::string("unknown option '") +
                               argv[optind - 1] + "'");
    }
  }
  if (optind < argc) {
    throw core::UsageError(std::string("unexpected argument '") + argv[optind] +
                           "'");
  }
  options.sound.latency = latency;
  core::checkSoundStyle(options.style, options.sound, options.rateGiven);
  return options;
}

// Each kept notice on a line of its own, named by the program.
void printNotices(const char* program, const core::NoticeLog& notices) {
  for (const std::string& line : notices.lines()) {
    if (!line.empty()) std::cerr << program << ": " << line << "\n";
  }
}

int practise(const Edition& edition, const Options& options,
             core::NoticeLog& notices) {
  core::MonotonicClock clock;
  // Opened before the terminal is taken, so a refusal prints plainly. An
  // edition without a key line never opens the serial port.
  std::unique_ptr<core::KeyingLine> keyingLine;
  if (edition.usesKeyLine) {
    keyingLine = core::openKeyingLine(options.keyLine, notices);
  }
  core::Screen screen;
  core::TerminalSession session(core::TerminalSession::Mode::kFullScreen,
                                &screen, clock);
  core::Keyboard keyboard(clock, session.keys());
  keyboard.setIdleHook([&session] { session.present(); });
  // The thread keys the line as the tones are heard, with the values found.
  std::unique_ptr<core::KeyLineThread> scheduler;
  if (keyingLine) {
    scheduler = std::make_unique<core::KeyLineThread>(
        *keyingLine, core::initKeyingLine(*keyingLine));
  }
  std::unique_ptr<core::SoundOutput> sound = core::openSoundOutput(
      options.sound, clock, keyboard, scheduler.get(), notices, options.style);
  core::DiskFileSystem files;
  core::SystemTimeOfDay timeOfDay;
  PracticeDevices devices{clock,
                          screen,
                          keyboard,
                          *sound,
                          files,
                          timeOfDay,
                          !core::stdinIsTerminal(),
                          !core::stdoutIsTerminal(),
                          scheduler.get()};
  // The tones are laid from this thread.
  core::raiseToRealtime(core::kProgramPriority);
  int status = runPractice(edition, devices);
  session.present();
  if (status == kTerminatedStatus && session.terminateSignal() != 0) {
    status = 128 + session.terminateSignal();
  }
  return status;
}

}  // namespace

int runPracticeProgram(const char* program, const Edition& edition, int argc,
                       char** argv) {
  // Notices from the devices are kept while the terminal shows the screen and
  // printed once it is back to normal.
  core::NoticeLog notices;
  int status = 0;
  try {
    const Options options = parseOptions(edition, argc, argv);
    if (options.help) {
      printUsage(program, edition, std::cout);
      return 0;
    }
    if (options.version) {
      std::cout << program << " " << CWSUITE_VERSION << "\n";
      return 0;
    }
    status = practise(edition, options, notices);
  } catch (const core::UsageError& e) {
    std::cerr << program << ": " << e.what() << "\nTry '" << program
              << " --help' for more.\n";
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
