/*
 * Turns the command line into a KeyerOptions and refuses what does not fit. One function describes
 * the options to a parser, and the handlers it attaches write the values straight into the
 * caller's options, which start from the defaults set in the struct. Rules that join two options
 * are checked after the whole line has been parsed, so the order in which they are given does not
 * matter. The help text comes from the same description as the parsing.
 */
#include "linesend/keyer_options.h"

#include <charconv>
#include <string_view>

#include "core/options/option_parser.h"
#include "core/options/sound_device_options.h"
#include "core/system/errors.h"
#include "core/paddle/paddle_keyer.h"

namespace cwsuite::linesend {
namespace {

cwsuite::Nanos parseStep(std::string_view text) {
  long micros = 0;
  // from_chars skips no blanks, takes no plus sign and stops at the first character it cannot use.
  // "500us" gives 500 with `end` at the "u", which is why success also needs `end` at the end of
  // the text.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), micros);
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || micros < 1 ||
      micros > kLongestStepMicros) {
    throw cwsuite::UsageError(
        "--step-us needs a whole number of microseconds "
        "from 1 to 1000000, not \"" +
        std::string(text) + "\"");
  }
  return std::chrono::microseconds(micros);
}

// A whole number of milliseconds from 0 to `longest`.
cwsuite::Nanos parseMillis(std::string_view option, std::string_view text,
                        long longest) {
  // Signed, so "-5" is read whole and then refused by the range; 0 is valid here, unlike in
  // parseStep.
  long ms = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || ms < 0 || ms > longest) {
    throw cwsuite::UsageError(std::string(option) +
                           " needs a whole number of milliseconds from 0 to " +
                           std::to_string(longest) + ", not \"" +
                           std::string(text) + "\"");
  }
  return std::chrono::milliseconds(ms);
}

// Accepts fewer kinds than --key-line: "break:PATH" and "none" match no prefix and are refused
// before parseKeyLineOption sees them. The value is passed on whole, prefix included.
cwsuite::KeyLineChoice parsePtt(std::string_view value) {
  const std::string_view kinds[] = {"rts:", "dtr:", "trace:"};
  for (std::string_view kind : kinds) {
    if (value.substr(0, kind.size()) == kind) {
      cwsuite::KeyLineChoice ptt = cwsuite::parseKeyLineOption(value, "--ptt");
      // A PTT value reads the same as a key line's, "rts:PATH" for both, so the role has to be set
      // here.
      ptt.role = cwsuite::LineRole::kPtt;
      return ptt;
    }
  }
  throw cwsuite::UsageError(
      "--ptt needs rts:PATH, dtr:PATH or trace:PATH, not \"" +
      std::string(value) + "\"");
}

// The keyer's options, each stored into `options` as it is parsed.
// pttTiming: set when --ptt-lead or --ptt-tail is given, whatever its value.
cwsuite::OptionParser keyerParser(KeyerOptions& options, bool& pttTiming) {
  // The handlers added below hold references to the caller's options and pttTiming, so both must
  // outlive the returned parser.
  cwsuite::OptionParser parser(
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
               options.keyLine = cwsuite::parseKeyLineOption(v);
             });
  cwsuite::addSoundDeviceOptions(parser, options.sound)
      .value("wpm", "N",
             "the rate at the start in words per minute, 1 to 99 (default 25)",
             [&options](std::string_view v) {
               float wpm = 0;
               const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), wpm);
               // The form !(wpm >= 1) also catches "nan", which from_chars reads as a number and
               // for which wpm < 1 and wpm > 99 are both false. Fractions are allowed: 1.5 passes,
               // 99.5 does not.
               if (v.empty() || error != std::errc() || end != v.data() + v.size() || !(wpm >= 1) ||
                   wpm > 99) {
                 throw cwsuite::UsageError("--wpm needs a rate from 1 to 99, not \"" +
                                        std::string(v) + "\"");
               }
               options.wpm = wpm;
             })
      .value("paddle", "SOURCE",
             "also key the line from a hand key: terminal (the two Ctrl keys, "
             "under the kitty keyboard protocol), evdev:PATH|NAME (an input "
             "device or a FIFO of its records), midi:DEVICE or serial:PATH, "
             "each with :dit=..,dah=.. (see the manual)",
             [&options](std::string_view v) { options.paddle = cwsuite::parsePaddleOption(v); })
      .value("keyer", "MODE",
             "the hand key's keyer: straight, iambic-a, iambic-b (default), "
             "ultimatic or single",
             [&options](std::string_view v) {
               const auto mode = cwsuite::keyerModeOf(v);
               if (!mode)
                 throw cwsuite::UsageError("--keyer takes straight, iambic-a, iambic-b, "
                                        "ultimatic or single");
               options.paddleChoice.mode = *mode;
             })
      .flag("paddle-swap", '\0', "the hand key's dit and dah contacts swapped",
            [&options] { options.paddleChoice.swap = true; })
      .value("debounce", "MS",
             "a hand key contact's bounce ignored for MS after it changes, 0 "
             "to 50 (default 5)",
             [&options](std::string_view v) {
               int ms = 0;
               const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), ms);
               if (v.empty() || error != std::errc() || end != v.data() + v.size() || ms < 0 ||
                   ms > 50)
                 throw cwsuite::UsageError("--debounce takes 0 to 50 milliseconds");
               options.paddleChoice.debounce = std::chrono::milliseconds(ms);
             })
      .value("step-us", "N",
             "one delay step in microseconds (default 500, which makes a dot "
             "1.2 s divided by the rate, the standard length)",
             [&options](std::string_view v) { options.step = parseStep(v); })
      .optionalValue(
          "listen", "[ADDR:]PORT",
          "also take a logging program's keyer commands (the cwdaemon "
          "protocol) over UDP (default 127.0.0.1:6789; only this machine "
          "unless ADDR names another address)",
          [&options](std::string_view v) {
            options.listen = parseListenOption(v);
          })
      .value("ptt", "rts:PATH|dtr:PATH|trace:PATH",
             "a transmitter's push-to-talk on a modem line, up around the "
             "keying (trace:PATH writes its changes to a file)",
             [&options](std::string_view v) { options.ptt = parsePtt(v); })
      .value("ptt-lead", "MS",
             "PTT up this long before the first key-down (0 to 50, default "
             "0)",
             [&options, &pttTiming](std::string_view v) {
               options.pttLead = parseMillis("--ptt-lead", v, kLongestPttLeadMs);
               // Noted apart from the value, as "--ptt-lead 0" equals the default and could not be
               // told from no option at all.
               pttTiming = true;
             })
      .value("ptt-tail", "MS",
             "PTT held this long after the last key-up (0 to 10000, default "
             "200)",
             [&options, &pttTiming](std::string_view v) {
               options.pttTail = parseMillis("--ptt-tail", v, kLongestPttTailMs);
               pttTiming = true;
             })
      .value("network-ports", "PATH[,PATH]...|off",
             "where the network's device command may move the key line "
             "besides real serial ports, or off (default: serial ports only)",
             [&options](std::string_view v) {
               // A repeated option replaces the earlier list instead of adding to it, and a list
               // given after "off" clears the flag again, since the next line assigns it each
               // time.
               options.networkPorts.clear();
               options.networkPortsOff = v == "off";
               if (options.networkPortsOff) return;
               // Every piece between commas is a path.
               for (;;) {
                 const auto comma = v.find(',');
                 // Without a comma, substr takes all that is left. "/tmp/a,/tmp/b" gives "/tmp/a",
                 // then 7 characters are dropped and "/tmp/b" is the last piece. A comma at either
                 // end, or two in a row, gives an empty piece.
                 const std::string_view path = v.substr(0, comma);
                 if (path.empty()) {
                   throw cwsuite::UsageError(
                       "--network-ports needs PATH[,PATH]... or off");
                 }
                 options.networkPorts.emplace_back(path);
                 // Must come before the removal: npos + 1 wraps to 0, so nothing would be removed
                 // and the same piece would be added again and again.
                 if (comma == std::string_view::npos) break;
                 v.remove_prefix(comma + 1);
               }
             })
      .value("longest-key-down", "S",
             "the key line is let up after this many seconds down without a "
             "break, whatever keys it (1 to 600, default 15)",
             [&options](std::string_view v) {
               long seconds = 0;
               const auto [end, error] =
                   std::from_chars(v.data(), v.data() + v.size(), seconds);
               // 0 is refused, so no value of this option switches the limit off.
               if (v.empty() || error != std::errc() ||
                   end != v.data() + v.size() || seconds < 1 ||
                   seconds > kLongestKeyDownS) {
                 throw cwsuite::UsageError(
                     "--longest-key-down needs a whole number of seconds "
                     "from 1 to 600, not \"" + std::string(v) + "\"");
               }
               options.longestKeyDown = std::chrono::seconds(seconds);
             })
      .flag("line-follows-tone", '\0',
            "the key line and PTT switch as the side tone is heard (later by "
            "the sound output's latency), not at once; the network's keying "
            "does so by default unless --paddle is given",
            [&options] { options.lineFollowsTone = true; })
      .flag("invert", 0, "key down is the key line low",
            [&options] { options.invert = true; })
      .helpAndVersion(options.help, options.version)
      .epilogue(
          "Keys: waiting for a key, a character is keyed, Esc opens the "
          "command prompt and\nCtrl-C does nothing (Esc 1 ends). While "
          "keying, typed keys wait their turn and\nCtrl-C silences the side "
          "tone and ends the program at the next element. At a\nprompt, "
          "Enter answers, Backspace takes back a character and Ctrl-C ends.\n"
          "\n"
          "Exit status: 0 at the end command, Ctrl-C while keying or at a "
          "prompt, or the\nend of redirected input; 1 for a run-time error "
          "or output that could not be\nwritten; 2 for a usage error; 128 + "
          "the signal for SIGTERM or SIGHUP.\n");
  return parser;
}

}  // namespace

KeyerOptions parseKeyerOptions(int argc, char* const argv[]) {
  KeyerOptions options;
  bool pttTiming = false;
  {
    // The inner block ends the parser, and with it the handlers' references, before options is
    // checked and returned.
    cwsuite::OptionParser parser = keyerParser(options, pttTiming);
    parser.parse(argc, argv);
  }
  // Tuning means a value that differs from a default PaddleChoice, so a --keyer or --debounce that
  // repeats the default does not count and needs no --paddle.
  const PaddleChoice untouched;
  const bool paddleTuning = options.paddleChoice.mode != untouched.mode ||
                            options.paddleChoice.swap || options.paddleChoice.debounce != untouched.debounce;
  if (pttTiming && !options.ptt) {
    throw cwsuite::UsageError("--ptt-lead and --ptt-tail need --ptt");
  }
  if (paddleTuning && !options.paddle) {
    throw cwsuite::UsageError("--keyer, --paddle-swap and --debounce need --paddle");
  }
  return options;
}

cwsuite::ListenAddress parseListenOption(std::string_view value) {
  cwsuite::ListenAddress address;
  if (value.empty()) return address;
  std::string_view port = value;
  // The last colon splits, so an address that has colons itself stays whole: "::1:7000" gives host
  // "::1" and port 7000.
  const auto colon = value.rfind(':');
  if (colon != std::string_view::npos) {
    address.host = std::string(value.substr(0, colon));
    port = value.substr(colon + 1);
  }
  unsigned number = 0;
  const auto [end, error] =
      std::from_chars(port.data(), port.data() + port.size(), number);
  // ":7000" leaves an empty host and is refused rather than taken as the default address. The
  // number is read as unsigned, so a minus sign is an error, and the upper bound must be checked
  // before the cast below, which would turn 65536 into 0.
  if (address.host.empty() || port.empty() || error != std::errc() ||
      end != port.data() + port.size() || number > 65535) {
    throw cwsuite::UsageError("--listen needs [ADDR:]PORT, PORT from 0 to 65535, "
                           "not \"" + std::string(value) + "\"");
  }
  address.port = static_cast<std::uint16_t>(number);
  return address;
}

// With --listen alone the answer is true; adding --paddle makes it false, and --line-follows-tone
// makes it true in either case.
bool keyLineFollowsTone(const KeyerOptions& options) {
  return options.lineFollowsTone || (options.listen && !options.paddle);
}

std::string keyerUsage() {
  // Only gives the handlers something to refer to, as nothing is parsed here. Both locals live
  // until usage() has returned.
  KeyerOptions unused;
  bool pttTiming = false;
  return keyerParser(unused, pttTiming).usage();
}

}  // namespace cwsuite::linesend
