// morse: the compact Morse code practice program, speaker only. Parses the
// options, opens the devices and hands them to the practice engine; every
// device is released by its owner on every way out.
#include <getopt.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/console/keyboard.h"
#include "core/console/screen.h"
#include "core/devices/sound_output.h"
#include "core/devices/terminal.h"
#include "core/sound/sound_option.h"
#include "core/system/clock.h"
#include "core/system/errors.h"
#include "core/system/files.h"
#include "morse/morse_edition.h"
#include "practice/practice_engine.h"

namespace {

constexpr const char* kProgram = "morse";

struct Options {
  core::SoundChoice sound;
  bool help = false;
  bool version = false;
};

void printUsage(std::ostream& out) {
  out << "Usage: morse [--sound=DEVICE]\n"
         "       morse --help | --version\n"
         "Morse code practice: characters from a file, the keyboard or random\n"
         "groups, sounded and echoed.\n\n"
         "  --sound=DEVICE  default, alsa:NAME, file:PATH (.wav .flac .ogg) or "
         "none\n"
         "  --help          this text\n"
         "  --version       the version\n";
}

Options parseOptions(int argc, char** argv) {
  enum { kSound = 1, kHelp, kVersion };
  static const option kLongOptions[] = {
      {"sound", required_argument, nullptr, kSound},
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
  core::Screen screen;
  core::TerminalSession session(core::TerminalSession::Mode::kFullScreen,
                                &screen, clock);
  core::Keyboard keyboard(clock, session.keys());
  keyboard.setIdleHook([&session] { session.present(); });
  std::unique_ptr<core::SoundOutput> sound =
      core::openSoundOutput(options.sound, clock, keyboard, nullptr, notices);
  core::DiskFileSystem files;
  core::SystemTimeOfDay timeOfDay;
  practice::PracticeDevices devices{clock,
                                    screen,
                                    keyboard,
                                    *sound,
                                    files,
                                    timeOfDay,
                                    !core::stdinIsTerminal(),
                                    !core::stdoutIsTerminal()};
  int status = practice::runPractice(morse::morseEdition(), devices);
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
              << "\nTry 'morse --help' for more.\n";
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
