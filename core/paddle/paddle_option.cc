/*
 * Parses the value of --paddle into a PaddleChoice: a source, a device unless the source is the
 * terminal, and settings of the form name=value parted by commas. parsePaddleOption() cuts the
 * source at the first colon, lets settingsStart() find the end of the device, and reads each
 * setting from settingsOf() in the way its source needs. What is not set keeps the defaults of
 * PaddleChoice. A refused value leaves through bad() as a UsageError, so the caller never gets a
 * half-filled choice.
 */
#include "core/paddle/paddle_option.h"

#include <charconv>
#include <optional>
#include <vector>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// Never returns, which the callers rely on: lineOf() ends with it, and optionals are dereferenced
// right after a check that calls it.
[[noreturn]] void bad(std::string_view value, const std::string& why) {
  throw UsageError("--paddle=" + std::string(value) + ": " + why);
}

// The whole text must be digits in range: from_chars reports an empty or overflowing text as an
// error, and the end check refuses a rest such as the x of 12x. It does accept a minus sign, hence
// the test for n below 0.
std::optional<int> wholeNumber(std::string_view text, int largest) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 0 || n > largest) {
    return std::nullopt;
  }
  return n;
}

struct KeyName {
  std::string_view name;
  int code;             // Linux key code
  std::uint32_t kitty;  // kitty's code
};
// One name serves two sources: lctrl is 29 for evdev and 57442 for the terminal.
constexpr KeyName kKeyNames[] = {
    {"lctrl", 29, 57442},  {"rctrl", 97, 57448}, {"lshift", 42, 57441},
    {"rshift", 54, 57447}, {"lalt", 56, 57443},  {"ralt", 100, 57449},
    {"space", 57, 32},
};

// Where the settings start: the first ':' followed by a setting's name and
// '=' (device names and ALSA names may hold ':' themselves).
std::size_t settingsStart(std::string_view rest) {
  // In hw:1,0:dit=60 the first colon is followed by 1,0 and is passed over; the second one starts
  // the settings, so the device is hw:1,0.
  for (std::size_t at = rest.find(':'); at != std::string_view::npos; at = rest.find(':', at + 1)) {
    for (const std::string_view key : {"dit=", "dah=", "straight=", "channel="}) {
      if (rest.substr(at + 1).starts_with(key)) return at;
    }
  }
  return std::string_view::npos;
}

// The pairs are views into the option's text and must not outlive it. Each item is split at its
// first '=', so dit== sets dit to the '=' key, while an empty name, an empty value or an empty
// item between two commas is refused. The full value is passed only for the message.
std::vector<std::pair<std::string_view, std::string_view>> settingsOf(std::string_view value,
                                                                      std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> settings;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == item.size()) {
      bad(value, "'" + std::string(item) + "' is no setting of the form name=value");
    }
    settings.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return settings;
}

StatusLine lineOf(std::string_view value, std::string_view name) {
  if (name == "cts") return StatusLine::kCts;
  if (name == "dsr") return StatusLine::kDsr;
  if (name == "dcd") return StatusLine::kDcd;
  if (name == "ri") return StatusLine::kRi;
  bad(value, "'" + std::string(name) + "' is no status line (cts, dsr, dcd or ri)");
}

}  // namespace

PaddleChoice parsePaddleOption(std::string_view value) {
  PaddleChoice choice;
  const std::size_t colon = value.find(':');
  const std::string_view kind = value.substr(0, colon);
  std::string_view rest = colon == std::string_view::npos ? "" : value.substr(colon + 1);
  std::string_view settings;
  if (kind == "terminal") {
    choice.source = PaddleChoice::Source::kTerminal;
    settings = rest;
  } else {
    if (kind == "evdev") {
      choice.source = PaddleChoice::Source::kEvdev;
    } else if (kind == "midi") {
      choice.source = PaddleChoice::Source::kMidi;
    } else if (kind == "serial") {
      choice.source = PaddleChoice::Source::kSerial;
    } else {
      bad(value, "the source is terminal, evdev:, midi: or serial:");
    }
    const std::size_t at = settingsStart(rest);
    // With no settings found the position is npos and the whole rest is the device.
    choice.target = std::string(rest.substr(0, at));
    if (at != std::string_view::npos) settings = rest.substr(at + 1);
    if (choice.target.empty()) bad(value, "no device given");
  }
  // Settings are applied in the order given, so a name given twice keeps its last value.
  for (const auto& [name, setting] : settingsOf(value, settings)) {
    // After this check the name is a contact, or channel with MIDI only. The last arms of the
    // choices below rely on it, as they take whatever name is left without testing it.
    const bool isContact = name == "dit" || name == "dah" || name == "straight";
    if (!isContact && !(name == "channel" && choice.source == PaddleChoice::Source::kMidi)) {
      bad(value, "no setting '" + std::string(name) + "' here");
    }
    switch (choice.source) {
      case PaddleChoice::Source::kTerminal: {
        if (name == "straight") bad(value, "the terminal has dit and dah keys only");
        std::optional<std::uint32_t> kitty;
        // A key name is tried first, then a single character, then a number. So 5 means the
        // character '5', code 53, and a code of one digit cannot be given as a number here.
        for (const KeyName& k : kKeyNames) {
          if (setting == k.name) kitty = k.kitty;
        }
        if (!kitty && setting.size() == 1) kitty = static_cast<unsigned char>(setting[0]);
        if (!kitty) {
          if (const auto n = wholeNumber(setting, 0x10FFFF)) kitty = static_cast<std::uint32_t>(*n);
        }
        if (!kitty) bad(value, "'" + std::string(setting) + "' is no key");
        (name == "dit" ? choice.kittyKeys.dit : choice.kittyKeys.dah) = *kitty;
        break;
      }
      case PaddleChoice::Source::kEvdev: {
        std::optional<int> code;
        for (const KeyName& k : kKeyNames) {
          if (setting == k.name) code = k.code;
        }
        // Unlike for the terminal, a single digit is a key code here: 5 is code 5.
        if (!code) code = wholeNumber(setting, 0x2FF);  // KEY_MAX
        if (!code) bad(value, "'" + std::string(setting) + "' is no key");
        (name == "dit" ? choice.keyCodes.dit : name == "dah" ? choice.keyCodes.dah
                                                          : choice.keyCodes.straight) = *code;
        break;
      }
      case PaddleChoice::Source::kMidi: {
        // The limit depends on the setting: 16 for a channel, 127 for a note. Negative numbers are
        // refused, so the -1 that stands for no note can come only from the defaults.
        const std::optional<int> n = wholeNumber(setting, name == "channel" ? 16 : 127);
        if (!n) bad(value, "'" + std::string(setting) + "' is no " +
                               (name == "channel" ? "channel (1-16, 0 for any)" : "note (0-127)"));
        (name == "dit"        ? choice.notes.dit
         : name == "dah"      ? choice.notes.dah
         : name == "straight" ? choice.notes.straight
                              : choice.notes.channel) = *n;
        break;
      }
      case PaddleChoice::Source::kSerial:
        (name == "dit" ? choice.lines.dit : name == "dah" ? choice.lines.dah : choice.lines.straight) =
            lineOf(value, setting);
        break;
    }
  }
  return choice;
}

}  // namespace cwsuite
