#include "linesend/keyer_options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

#include "core/system/errors.h"

namespace linesend {
namespace {

enum Option { kKeyLine = 1, kSound, kStepUs, kLatency, kHelp, kVersion };

core::Nanos parseStep(std::string_view text) {
  long micros = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), micros);
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || micros < 1 ||
      micros > kLongestStepMicros) {
    throw core::UsageError(
        "--step-us needs a whole number of microseconds "
        "from 1 to 1000000, not \"" +
        std::string(text) + "\"");
  }
  return std::chrono::microseconds(micros);
}

}  // namespace

KeyerOptions parseKeyerOptions(int argc, char* const argv[]) {
  static const option kOptions[] = {
      {"key-line", required_argument, nullptr, kKeyLine},
      {"sound", required_argument, nullptr, kSound},
      {"step-us", required_argument, nullptr, kStepUs},
      {"latency", required_argument, nullptr, kLatency},
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  KeyerOptions options;
  std::chrono::nanoseconds latency{0};
  // getopt keeps its place in globals: start afresh and report ourselves.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv, "+", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case kKeyLine:
        options.keyLine = core::parseKeyLineOption(optarg);
        break;
      case kSound:
        options.sound = core::parseSoundOption(optarg);
        break;
      case kLatency:
        latency = core::parseLatencyOption(optarg);
        break;
      case kStepUs:
        options.step = parseStep(optarg);
        break;
      case kHelp:
        options.help = true;
        break;
      case kVersion:
        options.version = true;
        break;
      default: {
        // getopt has stepped past the argument it refused.
        const int at = optind > 0 ? optind - 1 : 0;
        const std::string given = at < argc ? argv[at] : std::string("?");
        // optopt holds one of ours when its value was missing or not wanted.
        const bool ours = optopt >= kKeyLine && optopt <= kVersion;
        throw core::UsageError(
            (ours ? "bad use of option " : "unknown option ") + given);
      }
    }
  }
  if (optind < argc) {
    throw core::UsageError(std::string("takes no arguments: ") + argv[optind]);
  }
  options.sound.latency = latency;
  return options;
}

std::string keyerUsage() {
  return "Usage: linesend [OPTION]...\n"
         "Key Morse code on a serial port's key line from the keyboard, with "
         "a side tone.\n"
         "Esc then a rate in wpm changes the rate; Esc 0 keys the PARIS "
         "test, Esc 1 ends,\n"
         "Esc 2 sets the weighting.\n"
         "\n"
         "  --key-line=DEVICE  break:PATH (default break:/dev/ttyS0), "
         "dtr:PATH, rts:PATH,\n"
         "                     trace:PATH (a file of the changes) or none\n"
         "  --sound=DEVICE     default, alsa:NAME, file:PATH (.wav, .flac, "
         ".ogg) or none\n"
         "  --step-us=N        one delay step in microseconds (default 500, "
         "which makes a\n"
         "                     dot 1.2 s divided by the rate, the standard "
         "length)\n"
         "  --latency=MS       a sound device's latency held at 5 to 500 ms "
         "(default: as\n"
         "                     short as the device allows)\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Exit status: 0 at the end command, Ctrl-C or the end of "
         "redirected input;\n"
         "1 for a run-time error; 2 for a usage error; 128 + the signal for "
         "SIGTERM\nor SIGHUP.\n";
}

}  // namespace linesend
