/*
 * Turns the text of the sound device and latency options into checked values. A device is matched
 * first against the whole words, then against the prefixes that carry a name. Whatever fits
 * neither, and a latency that is not wholly a number within the plan's bounds, ends in a
 * UsageError that says what is accepted.
 */
#include "core/sound/sound_option.h"

#include <charconv>

#include "core/sound/latency_plan.h"
#include "core/system/errors.h"

namespace cwsuite {

SoundChoice parseSoundOption(std::string_view value) {
  SoundChoice choice;
  choice.named = true;
  // False means only that the prefix is absent, so the chain below can try the next one; a prefix
  // with nothing after it throws here instead of falling through to the unknown device message.
  const auto withName = [&](std::string_view prefix, SoundChoice::Kind kind) {
    if (!value.starts_with(prefix)) return false;
    choice.kind = kind;
    choice.name = std::string(value.substr(prefix.size()));
    if (choice.name.empty()) {
      throw UsageError(
          "--sound=" + std::string(prefix) + " needs a " +
          (kind == SoundChoice::Kind::kFile    ? "file name"
           : kind == SoundChoice::Kind::kPulse ? "sink name"
                                               : "device name"));
    }
    return true;
  };
  if (value == "default") {
    choice.kind = SoundChoice::Kind::kDefault;
  } else if (value == "none") {
    choice.kind = SoundChoice::Kind::kNone;
  } else if (value == "pulse") {
    // The name stays empty here, which stands for the server's default sink.
    choice.kind = SoundChoice::Kind::kPulse;
  } else if (!withName("alsa:", SoundChoice::Kind::kAlsa) &&
             !withName("pulse:", SoundChoice::Kind::kPulse) &&
             !withName("file:", SoundChoice::Kind::kFile)) {
    throw UsageError("unknown sound device '" + std::string(value) +
                     "' (use default, alsa:NAME, pulse[:SINK], file:PATH or "
                     "none)");
  }
  return choice;
}

std::chrono::nanoseconds parseLatencyOption(std::string_view value) {
  using std::chrono::milliseconds;
  const long shortest =
      std::chrono::duration_cast<milliseconds>(LatencyPlan::kShortest).count();
  const long longest =
      std::chrono::duration_cast<milliseconds>(LatencyPlan::kLongest).count();
  long ms = 0;
  // Parsing stops at the first character that is no digit, so "20ms" reads 20 but leaves end short
  // of the value's end and is refused below.
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), ms);
  if (value.empty() || error != std::errc() ||
      end != value.data() + value.size() || ms < shortest || ms > longest) {
    throw UsageError("--latency needs a whole number of milliseconds from " +
                     std::to_string(shortest) + " to " +
                     std::to_string(longest) + ", not \"" +
                     std::string(value) + "\"");
  }
  return milliseconds(ms);
}

}  // namespace cwsuite
