/*
 * Runs one sending session from options to printed result. The speed is turned into element
 * timing, the timing into key settings, and the hand key built from them feeds a drill that asks
 * for one item after another. Items are drawn from a practice file, a Koch lesson or the alphabet.
 * Each measure the drill gives back is added to the caller's record at once, and the totals are
 * printed at the end through the same table formatter the statistics use.
 */
#include "practice/send_practice.h"

#include <cmath>
#include <string>

#include "core/system/errors.h"
#include "practice/break_handler.h"
#include "practice/koch_lesson.h"
#include "practice/send_drill.h"

namespace cwsuite::practice {
namespace {

// An unset source, "random" and "keyboard" all count as no file, so the items are then built from
// characters.
bool isFileSource(const RunOptions& options) {
  return options.source && *options.source != "random" && *options.source != "keyboard";
}

std::string readAll(cwsuite::FileSystem& files, const std::string& path) {
  const std::unique_ptr<cwsuite::ByteStream> stream = files.openForReading(path);
  std::string text;
  while (!stream->atEnd()) text += static_cast<char>(stream->readByte());
  return text;
}

SendItems itemsFor(const Edition& edition, PracticeDevices& devices, const RunOptions& options,
                   const SendOptions& send, const Statistics& history) {
  const cwsuite::MorseAlphabet& alphabet = edition.alphabet();
  // A file wins over a Koch lesson when both are given.
  if (isFileSource(options)) return SendItems::wordsOf(readAll(devices.files, *options.source), alphabet);
  std::vector<std::string> characters;
  if (options.kochLesson) {
    // Lesson 0 asks for the lesson the history holds, and for lesson 1 when it holds none: with 7
    // in the history 0 gives 7, with 0 there it gives 1.
    const int lesson = *options.kochLesson != 0 ? *options.kochLesson : std::max(history.lesson, 1);
    characters = KochLesson(alphabet, lesson).characters();
  } else {
    for (int row = 0; row < cwsuite::MorseAlphabet::kFirstMarkRow; ++row) {
      characters.push_back(alphabet.character(row));
    }
  }
  // The low 32 bits of the clock's count seed the draw, so runs started at different moments
  // normally get different items.
  const auto seed = static_cast<std::uint32_t>(devices.clock.now().time_since_epoch().count());
  return SendItems(std::move(characters), send.groupLength, seed);
}

}  // namespace

int runSendPractice(const Edition& edition, PracticeDevices& devices, const RunOptions& options,
                    const SendOptions& send, cwsuite::ContactInput& paddle, cwsuite::KeyingLine* line,
                    const Statistics& history, PracticeRecord& record,
                    std::function<void()> present) {
  // Everything below is built inside the callable, so the drill, key and console are destroyed in
  // reverse order as it is left, by return or by exception.
  BreakHandler breaks(devices);
  return breaks.run([&] {
    PracticeConsole console(devices.screen, devices.keyboard, devices.clock);
    cwsuite::ElementTiming timing;
    timing.wordsPerMinute = kDefaultSendSpeed;
    // The option is text; std::stof throws when it does not start with a number.
    if (options.wordsPerMinute) timing.wordsPerMinute = std::stof(*options.wordsPerMinute);
    timing.spacing = options.spacing;
    // Needs speed and spacing already set, and must come before keyerTimesOf reads the timing.
    cwsuite::computeTiming(timing);
    cwsuite::HandKeySettings settings;
    settings.mode = send.mode;
    settings.times = cwsuite::keyerTimesOf(timing);
    settings.swap = send.swap;
    settings.filter.debounce = send.debounce;
    settings.toneHertz = static_cast<int>(
        std::lround(options.toneFrequency.value_or(edition.startPitch)));
    settings.lineFollowsTone = send.lineFollowsTone;
    settings.heardLine = devices.keyLineScheduler;
    // Without a line the key gets default values and the null pointer.
    const cwsuite::KeyLineValues values = line ? cwsuite::initKeyingLine(*line) : cwsuite::KeyLineValues{};
    cwsuite::HandKey key(paddle, devices.clock, edition.alphabet(), settings, line, values,
                      &devices.sound);
    SendItems items = itemsFor(edition, devices, options, send, history);
    SendDrill drill(console, key, devices.clock, std::move(present));
    console.clear();
    char title[96];
    std::snprintf(title, sizeof title, "Sending practice at %g wpm, keyer %s.",
                  static_cast<double>(timing.wordsPerMinute), std::string(nameOf(send.mode)).c_str());
    console.writeLine(title);
    console.writeLine("Key what is shown, then pause. Escape ends.");
    console.writeLine("");
    const int count = options.groups.value_or(kDefaultSendItems);
    for (int i = 0; i < count && !drill.ended(); ++i) {
      const std::string item = items.next();
      // An empty item means the source has nothing more to give, which can come before the count
      // is reached.
      if (item.empty()) break;
      bool skipped = false;
      if (const auto measure = drill.keyItem(item, skipped)) {
        // Added per item to the caller's record, so a run broken off later still keeps the items
        // measured so far.
        recordSending(record.run.sending, *measure);
      }
    }
    if (record.run.sending.items > 0) {
      console.writeLine("");
      // A fresh value holding only the sending counts makes formatTable leave out the character
      // table.
      Statistics shown;
      shown.sending = record.run.sending;
      const std::string table = formatTable(shown);
      std::size_t from = 0;
      // Writes the table one line at a time without its newlines; text after the last newline
      // would not be written, and formatTable ends with one.
      for (std::size_t at; (at = table.find('\n', from)) != std::string::npos; from = at + 1) {
        console.writeLine(table.substr(from, at - from));
      }
    }
    return 0;
  });
}

}  // namespace cwsuite::practice
