#include "linesend/keyer_options.h"

#include <charconv>
#include <string_view>

#include "core/options/option_parser.h"
#include "core/system/errors.h"

namespace linesend {
namespace {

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

// The keyer's options, each stored into `options` as it is parsed.
core::OptionParser keyerParser(KeyerOptions& options) {
  core::OptionParser parser(
      "linesend", "[OPTION]...",
      "Key Morse code on a serial port's key line from the keyboard, with a "
      "side tone.\n"
      "Esc then a rate in wpm changes the rate; Esc 0 keys the PARIS test, "
      "Esc 1 ends,\n"
      "Esc 2 sets the weighting.\n");
  parser
      .value("key-line", "DEVICE",
             "break:PATH (default break:/dev/ttyS0), dtr:PATH, rts:PATH, "
             "trace:PATH (a file of the changes) or none",
             [&options](std::string_view v) {
               options.keyLine = core::parseKeyLineOption(v);
             })
      .value("sound", "DEVICE",
             "default, alsa:NAME, file:PATH (.wav .flac .ogg .opus .mp3) or none",
             [&options](std::string_view v) {
               options.sound = core::parseSoundOption(v);
             })
      .value("step-us", "N",
             "one delay step in microseconds (default 500, which makes a dot "
             "1.2 s divided by the rate, the standard length)",
             [&options](std::string_view v) { options.step = parseStep(v); })
      .helpAndVersion(options.help, options.version)
      .epilogue(
          "Exit status: 0 at the end command, Ctrl-C or the end of "
          "redirected input;\n"
          "1 for a run-time error; 2 for a usage error; 128 + the signal for "
          "SIGTERM\nor SIGHUP.\n");
  return parser;
}

}  // namespace

KeyerOptions parseKeyerOptions(int argc, char* const argv[]) {
  KeyerOptions options;
  keyerParser(options).parse(argc, argv);
  return options;
}

std::string keyerUsage() {
  KeyerOptions unused;
  return keyerParser(unused).usage();
}

}  // namespace linesend
