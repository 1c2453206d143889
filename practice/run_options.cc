/*
 * Turns the text values of command-line options into the fields of a RunOptions and rejects what a
 * run could not use. Each setter parses and bounds its own value before it stores anything, so a
 * refused value leaves the options as they were. checkRunOptions then judges the combinations, so
 * it must run after the last setter. Refusals are thrown as cwsuite::UsageError.
 */
#include "practice/run_options.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "core/morse/morse_sender.h"
#include "platform/clock.h"
#include "platform/tone_sound.h"
#include "core/system/errors.h"
#include "practice/word_list.h"

namespace cwsuite::practice {

namespace {
// The status has room for three digits of speed.
constexpr double kFastestSpeed = 999;

// Since this never returns, the setters can use the parsed value after the check without an else
// branch. A refused 0 for words starts its message with "option '--words=0': ".
[[noreturn]] void refuse(std::string_view option, std::string_view value,
                         std::string_view takes) {
  throw cwsuite::UsageError("option '--" + std::string(option) + "=" +
                         std::string(value) + "': " + std::string(takes));
}

// A plain decimal number, all of `value`, finite.
std::optional<double> number(std::string_view value) {
  double result = 0;
  const char* end = value.data() + value.size();
  // from_chars takes no leading blank or plus sign, and the fixed format takes no exponent: "20.5"
  // passes, while "1e2" stops at the "e", short of the end. It does accept "inf" and "nan", which
  // is why the finite test is needed.
  const auto [stop, error] = std::from_chars(value.data(), end, result,
                                             std::chars_format::fixed);
  if (value.empty() || error != std::errc() || stop != end ||
      !std::isfinite(result))
    return std::nullopt;
  return result;
}
}  // namespace

// Source and material are written together, so a repeated option leaves no material of an earlier
// value behind.
void setSource(RunOptions& options, std::string_view value) {
  if (value.empty()) refuse("source", value, "needs random, keyboard or a file name");
  options.source = std::string(value);
  options.material = materialOf(value);
}

void setWords(RunOptions& options, std::string_view value) {
  int words = 0;
  const char* end = value.data() + value.size();
  // A number too large for an int comes back as an error, and trailing text leaves `stop` short of
  // `end`, so "12x" is refused and not read as 12.
  const auto [stop, error] = std::from_chars(value.data(), end, words);
  if (value.empty() || error != std::errc() || stop != end || words < 1 ||
      words > kCommonWordCount)
    refuse("words", value,
           "takes how many of the commonest words, 1 to " +
               std::to_string(kCommonWordCount));
  options.words = words;
}

void setResponse(RunOptions& options, std::string_view value) {
  if (value == "yes") {
    options.response = true;
  } else if (value == "no") {
    // A stored false is still an answer given: checkRunOptions tests for presence, not for the
    // value.
    options.response = false;
  } else {
    refuse("response", value, "takes yes or no");
  }
}

void setWordsPerMinute(RunOptions& options, std::string_view value) {
  const auto wpm = number(value);
  if (!wpm || *wpm < 1 || *wpm > kFastestSpeed)
    refuse("wpm", value, "takes words per minute from 1 to 999");
  // The text is stored, not the number; checkRunOptions parses it again and dereferences the
  // result unchecked, relying on the test above.
  options.wordsPerMinute = std::string(value);
}

void setToneFrequency(RunOptions& options, std::string_view value) {
  const auto hertz = number(value);
  // The bounds of the arrows: where the tone sounds at all.
  const int whole =
      hertz ? cwsuite::roundHertz(static_cast<float>(*hertz)) : 0;
  if (!hertz || whole < cwsuite::kLowestToneHertz ||
      whole > cwsuite::kSilenceHertz - 1)
    refuse("tone", value, "takes hertz from 37 to 32766");
  // The bounds were tested on the rounded pitch; the unrounded one is stored.
  options.toneFrequency = static_cast<float>(*hertz);
}

void setGroups(RunOptions& options, std::string_view value) {
  int groups = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, groups);
  if (value.empty() || error != std::errc() || stop != end || groups < 1)
    refuse("groups", value, "takes a whole number of groups, 1 or more");
  options.groups = groups;
}

void setMinutes(RunOptions& options, std::string_view value) {
  // The run's length must fit the clock's nanoseconds.
  constexpr auto kLongest =
      std::chrono::duration_cast<std::chrono::minutes>(cwsuite::Nanos::max())
          .count();
  const auto minutes = number(value);
  // Fractions pass, so 0.5 is half a minute. The limit is cut down to whole minutes and so still
  // fits the clock: a 64-bit nanosecond count gives 153722867.
  if (!minutes || *minutes <= 0 || *minutes > static_cast<double>(kLongest))
    refuse("minutes", value,
           "takes a number of minutes above 0, up to " +
               std::to_string(kLongest));
  options.minutes = *minutes;
}

void setEffectiveWordsPerMinute(RunOptions& options, std::string_view value) {
  const auto wpm = number(value);
  if (!wpm || *wpm < 1 || *wpm > kFastestSpeed)
    refuse("effective-wpm", value, "takes words per minute from 1 to 999");
  options.effectiveWordsPerMinute = static_cast<float>(*wpm);
}

void setSpacing(RunOptions& options, std::string_view value) {
  if (value == "classic") {
    options.spacing = cwsuite::Spacing::kClassic;
  } else if (value == "standard") {
    options.spacing = cwsuite::Spacing::kStandard;
  } else {
    refuse("spacing", value, "takes classic or standard");
  }
}

void setKochLesson(RunOptions& options, std::string_view value) {
  if (value.empty()) {
    // 0 is kept for the option without a number; a typed 0 is refused below.
    options.kochLesson = 0;
    return;
  }
  int lesson = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, lesson);
  if (error != std::errc() || stop != end || lesson < 1 || lesson > 99)
    refuse("koch", value, "takes a lesson number from 1");
  options.kochLesson = lesson;
}

void setStatisticsFile(RunOptions& options, std::string_view value) {
  if (value.empty()) refuse("stats", value, "needs a file name");
  options.statisticsFile = std::string(value);
}

void setCopyTest(RunOptions& options, std::string_view value) {
  const auto minutes = value.empty() ? std::optional<double>(2) : number(value);
  if (!minutes || *minutes < 1 || *minutes > 5)
    refuse("copy-test", value, "takes minutes from 1 to 5");
  options.copyTestMinutes = *minutes;
  // A lesson chosen earlier stays, and one set later replaces this 0, so the two options may come
  // in either order.
  if (!options.kochLesson) options.kochLesson = 0;
}

void setReview(RunOptions& options, std::string_view value) {
  options.review = std::string(value);
  // A review drills as a lesson does; --koch=N may still choose the lesson.
  if (!options.kochLesson) options.kochLesson = 0;
}

// Throws at the first clash found and changes nothing. Optionals are tested for presence, so
// lesson 0 and a response of "no" both count as given.
void checkRunOptions(const RunOptions& options) {
  using Kind = MaterialChoice::Kind;
  const std::optional<MaterialChoice>& material = options.material;
  // A lesson with the random source passes only for the speed test. If a response is given as
  // well, this check still lets it through, and the speed-test block below refuses it.
  if (options.kochLesson && material) {
    // A Koch lesson then limits the material to its characters.
    if (!material->kochLimitable())
      throw cwsuite::UsageError(
          "a Koch lesson (--koch) limits words, abbreviations and calls; "
          "QSOs and exchanges need the whole alphabet");
  } else if (options.kochLesson && (options.source || options.response) &&
             !(options.speedTest && options.source &&
               *options.source == "random")) {
    throw cwsuite::UsageError(
        "a Koch lesson (--koch) is its own source: --source and --response "
        "do not go with it");
  }
  if (options.speedTest) {
    if (options.source && !material && *options.source != "random")
      throw cwsuite::UsageError(
          "the speed test (--speed-test) draws calls, words, abbreviations "
          "or random groups: not a file or the keyboard");
    if (material && !material->kochLimitable())
      throw cwsuite::UsageError(
          "the speed test (--speed-test) takes one call or word at a time: "
          "not QSOs or exchanges");
    if (options.response || options.effectiveWordsPerMinute)
      throw cwsuite::UsageError(
          "the speed test (--speed-test) sets its own speed and answers: "
          "--response and --effective-wpm do not go with it");
  }
  if (options.words && (!material || material->kind != Kind::kWords))
    throw cwsuite::UsageError("--words goes with --source=words");
  if (options.cutNumbers && (!material || material->kind != Kind::kExchange))
    throw cwsuite::UsageError("--cut-numbers goes with --source=exchange");
  if (options.wordsPerMinute) {
    checkEffectiveSpeed(options,
                        static_cast<float>(*number(*options.wordsPerMinute)));
  }
}

// Both speeds are floats, so equal decimal texts compare equal and pass: 18.3 over 18.3 is
// allowed.
void checkEffectiveSpeed(const RunOptions& options, float typedSpeed) {
  if (!options.effectiveWordsPerMinute ||
      *options.effectiveWordsPerMinute <= typedSpeed)
    return;
  std::string text = std::to_string(typedSpeed);
  // to_string writes six decimals: "20.000000" becomes "20." and then "20", and "12.500000"
  // becomes "12.5". The point stops the stripping, so the zero of 20 survives.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  throw cwsuite::UsageError(
      "the effective speed (--effective-wpm) must not be above the character "
      "speed of " + text + " wpm");
}

}  // namespace cwsuite::practice
