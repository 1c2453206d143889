// cwdrill: Morse code practice with a keyed serial line. Parses the options,
// opens the devices and hands them to the practice engine; every device is
// released by its owner on every way out.
#include <getopt.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/devices/key_line_device.h"
#include "core/devices/key_line_scheduler.h"
#include "core/devices/sound_output.h"
#include "core/devices/terminal.h"
#include "core/keyline/key_line_option.h"
#include "core/sound/sound_option.h"
#include "core/system/clock.h"
#include "core/system/errors.h"
#include "core/system/files.h"
#include "cwdrill/cwdrill_edition.h"
#include "practice/practice_engine.h"

namespace {

constexpr const char* kProgram = "cwdrill";

struct Options {
  core::SoundChoice sound;
  core::KeyLineChoice keyLine = core::defaultKeyLineChoice();
  bool help = false;
  bool version = false;
};

void printUsage(std::ostream& out) {
  out << "Usage: cwdrill [--sound=DEVICE] [--key-line=DEVICE]\n"
         "       cwdrill --help | --version\n"
         "Morse code practice: characters from a file, the keyboard or random\n"
         "groups, sounded and echoed, with the serial key line keyed in "
         "step.\n\n"
         "  --sound=DEVICE     default, alsa:NAME, file:PATH (.wav .flac .ogg) "
         "or none\n"
         "  --key-line=DEVICE  break:PATH, dtr:PATH, rts:PATH, trace:PATH or "
         "none\n"
         "                     (default break:/dev/ttyS0, used only if it "
         "opens)\n"
         "  --help             this text\n"
         "  --version          the version\n";
}

Options parseOptions(int argc, char** argv) {
  enum { kSound = 1, kKeyLine, kHelp, kVersion };
  static const option kLongOptions[] = {
      {"sound", required_argument, nullptr, kSound},
      {"key-line", required_argument, nullptr, kKeyLine},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  Options options;
  opterr = 0;
  for (;;) {
    const int found = getopt_long(argc, argv, ":", kLongOptions, nullptr);
    if (found == -1) break;
    switch (found) {
      case kSound:
        options.sound = core::parseSoundOption(optarg);
        break;
      case kKeyLine:
        options.keyLine = core::parseKeyLineOption(optarg);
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
  if (optind < argc)
    throw core::UsageError(std::string("unexpected argument '") + argv[optind] +
                           "'");
  return options;
}

// Each kept notice on a line of its own, named by the program.
void printNotices(const std::string& notices) {
  std::istringstream lines(notices);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) std::cerr << kProgram << ": " << line << "\n";
  }
}

int practise(const Options& options, std::ostream& notices) {
  core::MonotonicClock clock;
  // Opened before the terminal is taken, so a refusal prints plainly.
  std::unique_ptr<core::KeyingLine> keyingLine =
      core::openKeyingLine(options.keyLine, notices);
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
      options.sound, clock, keyboard, scheduler.get(), notices);
  core::DiskFileSystem files;
  core::SystemTimeOfDay timeOfDay;
  practice::PracticeDevices devices{clock,
                                    screen,
                                    keyboard,
                                    *sound,
                                    files,
                                    timeOfDay,
                                    !core::stdinIsTerminal(),
                                    !core::stdoutIsTerminal(),
                                    keyingLine.get(),
                                    scheduler.get()};
  int status = practice::runPractice(cwdrill::cwdrillEdition(), devices);
  session.present();
  if (status == practice::kTerminatedStatus && session.terminateSignal() != 0) {
    status = 128 + session.terminateSignal();
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Notices from the devices are kept while the terminal shows the screen and
  // printed once it is back to normal.
  std::ostringstream notices;
  int status = 0;
  try {
    const Options options = parseOptions(argc, argv);
    if (options.help) {
      printUsage(std::cout);
      return 0;
    }
    if (options.version) {
      std::cout << kProgram << " " << CWSUITE_VERSION << "\n";
      return 0;
    }
    status = practise(options, notices);
  } catch (const core::UsageError& e) {
    std::cerr << kProgram << ": " << e.what()
              << "\nTry 'cwdrill --help' for more.\n";
    return 2;
  } catch (const std::exception& e) {
    // A device that cannot be used (core::DeviceError) or a system failure.
    printNotices(notices.str());
    std::cerr << kProgram << ": " << e.what() << "\n";
    return 1;
  }
  printNotices(notices.str());
  return status;
}
