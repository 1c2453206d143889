/*
 * Turns the command line into one ProgramOptions value. Building the parser only registers
 * callbacks that hold references into that value; each writes its field when its option is parsed,
 * so until then the fields hold their defaults. The edition decides whether the key line and
 * pileup options exist at all. A malformed value is refused with a UsageError while parsing,
 * whereas the rules between the sending options wait for a check over the finished value. The
 * render requests and the statistics path are derived from the finished value too, so they belong
 * after parsing.
 */
#include "practice/program/program_options.h"

#include <charconv>
#include <string>
#include <string_view>

#include "core/options/sound_device_options.h"
#include "core/sound/sound_style_option.h"
#include "core/system/errors.h"
#include "devices/disk_state_store.h"

namespace cwsuite::practice {

// The parser is returned by value, and its callbacks capture the caller's options rather than
// anything local, so it stays usable after this function returns. The field of an option that the
// edition lacks keeps the default from ProgramOptions.
cwsuite::OptionParser programOptionParser(const char* program,
                                       const Edition& edition,
                                       ProgramOptions& options) {
  cwsuite::OptionParser parser(
      program, "[OPTION]...",
      std::string("Morse code practice: characters from a file, the keyboard "
                  "or random\ngroups, sounded and echoed") +
          (edition.usesKeyLine ? ", with the serial key line keyed in step"
                               : "") +
          ".\n");
  // This names a member of the caller's object, so the callbacks that capture it by reference
  // still point at live data once this function has returned. A local copy here would leave them
  // dangling and lose the parsed values.
  cwsuite::SoundStyle& style = options.style;
  cwsuite::addSoundDeviceOptions(parser, options.sound)
      .value("rate", "HZ",
             "a sound file's sample rate, 8000 to 96000 (default 48000)",
             [&options](std::string_view v) {
               cwsuite::parseRateOption(v, options.style);
               // The rate in style cannot tell a default from the same rate typed by the user, so
               // this flag records that one was given. It is set after the parse, so a value
               // refused by an exception leaves it false.
               options.rateGiven = true;
             })
      .value(
          "quality", "Q", "a lossy file's quality, 0 (smallest) to 10 (best)",
          [&style](std::string_view v) { cwsuite::parseQualityOption(v, style); })
      .value("rise", "MS",
             "the tone's rise and fall time, 1 to 10 ms (default 5)",
             [&style](std::string_view v) { cwsuite::parseRiseOption(v, style); })
      .value("noise", "DB",
             "band noise at that signal-to-noise ratio in 500 Hz, -10 to 60",
             [&style](std::string_view v) { cwsuite::parseNoiseOption(v, style); })
      .value("qsb", "PERIOD",
             "the signal fades and returns over PERIOD seconds, 1 to 600",
             [&style](std::string_view v) { cwsuite::parseQsbOption(v, style); })
      .optionalValue(
          "crashes", "RATE",
          "static crashes, RATE a minute on average, 1 to 600 (default 10)",
          [&style](std::string_view v) { cwsuite::parseCrashesOption(v, style); })
      .value("drift", "HZ",
             "the tone's pitch wanders up to HZ either side, 0 to 100",
             [&style](std::string_view v) { cwsuite::parseDriftOption(v, style); })
      .value("chirp", "HZ",
             "each key-down starts HZ off the pitch and settles, -200 to 200",
             [&style](std::string_view v) { cwsuite::parseChirpOption(v, style); })
      .flag("clicks", '\0', "hard keying: no rise or fall, the tone clicks",
            [&style] { style.clicks = true; })
      .flag("stereo", '\0',
            "two channels, each voice placed left to right by its pitch",
            [&style] { style.stereo = true; })
      .value("seed", "N",
             "the same noise, fading, crashes, drift and random groups on "
             "every run",
             [&style, &options](std::string_view v) {
               cwsuite::parseSeedOption(v, style);
               // The random groups take their seed from a field of their own, so the parsed seed
               // is copied there and one --seed governs both the sound effects and the groups. The
               // copy must follow the parse, or it would hand on the previous seed.
               options.run.groupSeed = style.seed;
             });
  // Without a key line, options.keyLine keeps defaultKeyLineChoice(), and renderRequest() copies
  // it all the same. That is why renderPractice() tests the edition again before it uses the
  // choice.
  if (edition.usesKeyLine) {
    parser.value("key-line", "DEVICE",
                 "break:PATH, dtr:PATH, rts:PATH, trace:PATH or none "
                 "(default break:/dev/ttyS0, used only if it opens)",
                 [&options](std::string_view v) {
                   options.keyLine = cwsuite::parseKeyLineOption(v);
                 });
  }
  // Like style, a reference into options, so the setters write straight into the caller's value.
  // Options may come in any order, so a combination such as --koch with --render is judged later,
  // by checkRenderable().
  RunOptions& run = options.run;
  parser
      .value("source", "SOURCE",
             "answers the source question: random, keyboard or a file (the "
             "introduction then takes no key); or practice material: calls, "
             "scp:FILE (the calls of a super-check-partial file), words, "
             "abbreviations, qso, exchange or exchange:zone",
             [&run](std::string_view v) { setSource(run, v); })
      .value("words", "N",
             "with --source=words: the N commonest words (default 500)",
             [&run](std::string_view v) { setWords(run, v); })
      .flag("cut-numbers", '\0',
            "with --source=exchange: numbers cut, T for 0, A for 1, N for 9",
            [&run] { run.cutNumbers = true; })
      .flag("speed-test", '\0',
            "50 calls (or --source=words, abbreviations, scp:FILE, random), "
            "each sounded once from --wpm (default 20): right answers raise "
            "the speed, wrong ones lower it; the best scores are kept in "
            "$XDG_STATE_HOME/cwsuite",
            [&run] { run.speedTest = true; })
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
      .value("koch-order", "NAME|CHARS",
             "the order of the Koch lessons: course (default), alphabet, or "
             "your own as the characters in order",
             [&run](std::string_view v) { run.kochOrder = std::string(v); })
      .optionalValue("copy-test", "MINUTES",
                     "a copy test of the lesson, 1 to 5 minutes (default 2): "
                     "groups copied as they come, then scored",
                     [&run](std::string_view v) { setCopyTest(run, v); })
      .optionalValue("review", "CHARS",
                     "drill CHARS, or the lesson's weakest characters, as a "
                     "Koch lesson does, without moving the lesson",
                     [&run](std::string_view v) { setReview(run, v); })
      .value("stats", "FILE",
             "keep the drill statistics in FILE (with --koch by default in "
             "$XDG_STATE_HOME/cwsuite)",
             [&run](std::string_view v) { setStatisticsFile(run, v); })
      .flag("every-press", '\0',
            "every arrow press counts and the status shows it at once, also "
            "during a long gap",
            [&run] { run.everyPress = true; })
      .value("spacing", "classic|standard",
             "standard: gaps of 3 and 7 units at every speed (default classic)",
             [&run](std::string_view v) { setSpacing(run, v); })
      .optionalValue("send", "N",
                     "the sending drill on the hand key: groups of N characters "
                     "(default 5, 1 for single characters), or the words of the "
                     "practice file given as the source",
                     [&options](std::string_view v) {
                       // Set before the value is looked at, so that a bare --send turns the drill
                       // on as well.
                       options.sending = true;
                       // With no number, the group length stays as SendOptions set it.
                       if (v.empty()) return;
                       int n = 0;
                       const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
                       // from_chars stops at the first character it cannot use, so the end test
                       // catches trailing text: "5x" yields 5 but stops one character short. "abc"
                       // and a number too large for an int set the error, while "0" and "21" parse
                       // and then fail the range.
                       if (error != std::errc() || end != v.data() + v.size() || n < 1 || n > 20)
                         throw cwsuite::UsageError("--send takes a group length of 1 to 20");
                       options.send.groupLength = n;
                     })
      .value("paddle", "SOURCE",
             "the hand key: terminal, evdev:PATH|NAME, midi:DEVICE or "
             "serial:PATH, each with :dit=..,dah=.. (see the manual)",
             [&options](std::string_view v) { options.paddle = cwsuite::parsePaddleOption(v); })
      .value("keyer", "MODE",
             "straight, iambic-a, iambic-b (default), ultimatic or single",
             [&options](std::string_view v) {
               const auto mode = cwsuite::keyerModeOf(v);
               // An unknown name gives an empty result, so this test must come before the
               // dereference below. A refused name leaves the earlier mode in place.
               if (!mode)
                 throw cwsuite::UsageError("--keyer takes straight, iambic-a, iambic-b, "
                                        "ultimatic or single");
               options.send.mode = *mode;
             })
      .flag("paddle-swap", '\0', "the dit and dah contacts swapped",
            [&options] { options.send.swap = true; })
      .value("debounce", "MS",
             "a contact's bounce ignored for MS after it changes, 0 to 50 "
             "(default 5)",
             [&options](std::string_view v) {
               int ms = 0;
               const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), ms);
               // Zero is accepted here, unlike in --send. A minus sign is read as part of the
               // number, so "-1" parses and is refused by the range; "+5" and an empty value fail
               // the parse, and "5ms" fails the end test.
               if (error != std::errc() || end != v.data() + v.size() || ms < 0 || ms > 50)
                 throw cwsuite::UsageError("--debounce takes 0 to 50 milliseconds");
               options.send.debounce = std::chrono::milliseconds(ms);
             });
  // The choice between keying at once and keying with the tone only matters where there is a line
  // to key, so other editions do not get the flag and lineFollowsTone keeps its default.
  if (edition.usesKeyLine) {
    parser.flag("line-follows-tone", '\0',
                "the hand key keys the line as the side tone is heard, not "
                "at once",
                [&options] { options.send.lineFollowsTone = true; });
  }
  parser
      .flag("render", '\0',
            "the whole run at once into the --sound file, on its own clock, "
            "the text on standard output (with --source, --wpm and, for "
            "random groups, --groups or --minutes)",
            [&options] { options.render = true; })
      .optionalValue(
          "progress", "FILE",
          "show the progress the statistics keep, or draw it into FILE.svg "
          "or FILE.html, and exit",
          [&options](std::string_view v) {
            const auto endsWith = [v](std::string_view end) {
              // The name must be longer than the ending, so "a.svg" passes and ".svg" alone does
              // not. The size test has to come first: for a shorter name the subtraction would
              // wrap round and substr would throw out_of_range. Case counts, so "a.SVG" is
              // refused.
              return v.size() > end.size() && v.substr(v.size() - end.size()) == end;
            };
            // An empty value skips the test because it asks for the terminal, not for a file.
            if (!v.empty() && !endsWith(".svg") && !endsWith(".html"))
              throw cwsuite::UsageError("option '--progress=" + std::string(v) +
                                     "': takes a file name ending in .svg or .html");
            // Storing even an empty string gives the optional a value, which is what tells a bare
            // --progress from no --progress at all.
            options.progress = std::string(v);
          })
      .helpAndVersion(options.help, options.version);
  if (edition.offersPileup) addPileupOptions(parser, options.pileup);
  return parser;
}

// The callbacks keep a reference to pileup, not a copy. Numbers, lists and the callsign go through
// setters, while --log and --scp just store the path, so a file that cannot be opened goes
// unnoticed during parsing.
void addPileupOptions(cwsuite::OptionParser& parser, PileupOptions& pileup) {
  parser
      .optionalValue("pileup", "N",
                     "a contest: up to N stations (default 4) answer your CQ; "
                     "with --render, the stations calling for --minutes",
                     [&pileup](std::string_view v) { setPileupCallers(pileup, v); })
      .value("caller-wpm", "LOW-HIGH",
             "the callers' speeds, 10 to 60 wpm (default 22-32)",
             [&pileup](std::string_view v) { setPileupSpeeds(pileup, v); })
      .flag("qrm", '\0', "a QSO of two other stations close by",
            [&pileup] { pileup.qrm = true; })
      .value("qrn", "N", "static crashes, N a minute",
             [&pileup](std::string_view v) { setPileupQrn(pileup, v); })
      .value("faults", "LIST",
             "some callers' transmitters chirp, drift or click: a list of "
             "chirp, drift, clicks",
             [&pileup](std::string_view v) { setPileupFaults(pileup, v); })
      .flag("single-call", '\0', "one station answers each CQ",
            [&pileup] { pileup.singleCall = true; })
      .value("exchange", "serial|zone",
             "the callers send 599 and a serial number (default) or their "
             "CQ zone",
             [&pileup](std::string_view v) { setPileupExchange(pileup, v); })
      .value("call", "CALL", "your callsign (default N0CALL)",
             [&pileup](std::string_view v) { setPileupMyCall(pileup, v); })
      .value("log", "FILE", "the pileup's Cabrillo log (default pileup.log)",
             [&pileup](std::string_view v) { pileup.logPath = std::string(v); })
      .value("scp", "FILE",
             "the callers' calls drawn from a super check partial file",
             [&pileup](std::string_view v) { pileup.scpPath = std::string(v); });
}

// The braces fill the request by position, so the order here must follow the one
// PileupRenderRequest expects. The key line choice is not passed on.
PileupRenderRequest pileupRenderRequest(const ProgramOptions& options) {
  return {options.sound, options.style, options.pileup, options.run};
}

// Also filled by position: sound, style, keyLine, run, as RenderRequest declares them. The members
// are copies, so a later change to options does not reach the request.
RenderRequest renderRequest(const ProgramOptions& options) {
  return {options.sound, options.style, options.keyLine, options.run};
}

// The callbacks cannot make these checks, since --paddle may be parsed before or after --send. The
// first two tests together demand both options or neither, so the third is reached either with a
// complete sending drill or with none.
void checkSendOptions(const ProgramOptions& options) {
  if (options.sending && !options.paddle)
    throw cwsuite::UsageError("--send needs the hand key: give --paddle=SOURCE");
  // --paddle with --render but without --send stops here, so the message names the missing drill
  // rather than the render.
  if (options.paddle && !options.sending)
    throw cwsuite::UsageError("--paddle is for the sending drill: give --send");
  if (options.sending && options.render)
    throw cwsuite::UsageError("--send keys live: it cannot be rendered");
}

// A file named by the user wins, with or without a Koch lesson. Otherwise the name is built from
// the program's own: program "p" with the state folder "/home/u/state" gives
// "/home/u/state/cwsuite/p.stats". Programs with different names thus keep separate statistics,
// and renaming one makes it look for a new file.
std::string statisticsPathOf(const char* program, const RunOptions& run) {
  if (run.statisticsFile) return *run.statisticsFile;
  // This return comes before the state folder is looked up, so a run that keeps no statistics does
  // not fail for want of one.
  if (!run.kochLesson) return "";
  const std::string home = cwsuite::stateHome();
  if (home.empty())
    throw cwsuite::UsageError(
        "no place for the statistics (neither XDG_STATE_HOME nor HOME is "
        "set): give --stats=FILE");
  return home + "/cwsuite/" + std::string(program) + ".stats";
}

}  // namespace cwsuite::practice
