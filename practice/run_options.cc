#include "practice/run_options.h"

#include <charconv>
#include <cmath>

#include "core/morse/sender.h"
#include "platform/tone_sound.h"
#include "core/system/errors.h"

namespace practice {

namespace {
// The status has room for three digits of speed.
constexpr double kFastestSpeed = 999;

[[noreturn]] void refuse(std::string_view option, std::string_view value,
                         std::string_view takes) {
  throw core::UsageError("option '--" + std::string(option) + "=" +
                         std::string(value) + "': " + std::string(takes));
}

// A plain decimal number, all of `value`, finite.
std::optional<double> number(std::string_view value) {
  double result = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, result,
                                             std::chars_format::fixed);
  if (value.empty() || error != std::errc() || stop != end ||
      !std::isfinite(result))
    return std::nullopt;
  return result;
}
}  // namespace

void setSource(RunOptions& options, std::string_view value) {
  if (value.empty()) refuse("source", value, "needs random, keyboard or a file name");
  options.source = std::string(value);
}

void setResponse(RunOptions& options, std::string_view value) {
  if (value == "yes") {
    options.response = true;
  } else if (value == "no") {
    options.response = false;
  } else {
    refuse("response", value, "takes yes or no");
  }
}

void setWordsPerMinute(RunOptions& options, std::string_view value) {
  const auto wpm = number(value);
  if (!wpm || *wpm < 1 || *wpm > kFastestSpeed)
    refuse("wpm", value, "takes words per minute from 1 to 999");
  options.wordsPerMinute = std::string(value);
}

void setToneFrequency(RunOptions& options, std::string_view value) {
  const auto hertz = number(value);
  // The bounds of the arrows: where the tone sounds at all.
  const int whole =
      hertz ? core::roundHertz(static_cast<float>(*hertz)) : 0;
  if (!hertz || whole < core::kLowestToneHertz ||
      whole > core::kSilenceHertz - 1)
    refuse("tone", value, "takes hertz from 37 to 32766");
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
  const auto minutes = number(value);
  if (!minutes || *minutes <= 0)
    refuse("minutes", value, "takes a number of minutes above 0");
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
    options.spacing = core::Spacing::kClassic;
  } else if (value == "standard") {
    options.spacing = core::Spacing::kStandard;
  } else {
    refuse("spacing", value, "takes classic or standard");
  }
}

void setKochLesson(RunOptions& options, std::string_view value) {
  if (value.empty()) {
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

void setReview(RunOptions& options, std::string_view value) {
  options.review = std::string(value);
  // A review drills as a lesson does; --koch=N may still choose the lesson.
  if (!options.kochLesson) options.kochLesson = 0;
}

void checkRunOptions(const RunOptions& options) {
  if (options.kochLesson && (options.source || options.response))
    throw core::UsageError(
        "a Koch lesson (--koch) is its own source: --source and --response "
        "do not go with it");
  if (options.wordsPerMinute) {
    checkEffectiveSpeed(options,
                        static_cast<float>(*number(*options.wordsPerMinute)));
  }
}

void checkEffectiveSpeed(const RunOptions& options, float typedSpeed) {
  if (!options.effectiveWordsPerMinute ||
      *options.effectiveWordsPerMinute <= typedSpeed)
    return;
  std::string text = std::to_string(typedSpeed);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  throw core::UsageError(
      "the effective speed (--effective-wpm) must not be above the character "
      "speed of " + text + " wpm");
}

}  // namespace practice
