/*
 * Turns one datagram into one NetworkCommand and keeps no state between calls. parseDatagram cuts
 * the bytes at the first NUL, hands an Escape sequence to escaped, which chooses the command by
 * its code byte, and builds text commands itself. Numeric values go through valued and
 * wholeNumber, and input that fails their checks comes back as a default command of kind kIgnored.
 */
#include "linesend/network_command.h"

#include <charconv>

namespace cwsuite::linesend {
namespace {

using Kind = NetworkCommand::Kind;
constexpr char kEscape = 27;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// A whole number within [low, high], or false.
bool wholeNumber(std::string_view text, int low, int high, int& value) {
  text = trimmed(text);
  // std::from_chars takes a minus sign but no plus, so "+5" would fail without this.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int parsed = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The end check refuses trailing characters, as in "25x"; a number too big for int sets error.
  // On failure `value` stays untouched.
  if (text.empty() || error != std::errc() ||
      end != text.data() + text.size() || parsed < low || parsed > high) {
    return false;
  }
  value = parsed;
  return true;
}

NetworkCommand valued(Kind kind, std::string_view text, int low, int high) {
  NetworkCommand command;
  // The kind is set only once the value is accepted: speed "61" leaves kIgnored and 0.
  if (wholeNumber(text, low, high, command.value)) command.kind = kind;
  return command;
}

NetworkCommand escaped(char code, std::string_view rest) {
  switch (code) {
    case '0':
      return {Kind::kReset, 0, {}};
    case '2':
      return valued(Kind::kSpeed, rest, kLowestNetworkWpm, kHighestNetworkWpm);
    case '3':
      return valued(Kind::kTone, rest, 0, kHighestNetworkHertz);
    case '4':
      return {Kind::kAbort, 0, {}};
    case '5':
      return {Kind::kExit, 0, {}};
    case '6':
      return {Kind::kWordMode, 0, {}};
    case '7':
      return valued(Kind::kWeighting, rest, -kLargestWeighting,
                    kLargestWeighting);
    case '8': {
      const std::string_view path = trimmed(rest);
      if (path.empty()) return {};
      return {Kind::kDevice, 0, std::string(path)};
    }
    case 'a':
      return valued(Kind::kPtt, rest, 0, 1);
    case 'c':
      return valued(Kind::kTune, rest, 1, kLongestTuneSeconds);
    case 'd':
      return valued(Kind::kPttLead, rest, 0, kLongestPttLeadMs);
    case 'h':
      // Not trimmed, and may be empty: the session sends these bytes back between "h" and a line
      // end.
      return {Kind::kReply, 0, std::string(rest)};
    default:
      // e, f, g and unknown codes.
      return {};
  }
}

}  // namespace

NetworkCommand parseDatagram(std::string_view datagram) {
  // A datagram ends at its first NUL: loggers send whole buffers, with what
  // was left in memory after the terminator.
  datagram = datagram.substr(0, datagram.find('\0'));
  if (datagram.size() >= 2 && datagram[0] == kEscape) {
    return escaped(datagram[1], datagram.substr(2));
  }
  // A lone Escape has no code and must not fall through to be keyed as text.
  if (!datagram.empty() && datagram[0] == kEscape) return {};
  // A caret ends the text and asks for it back once keyed.
  const std::size_t caret = datagram.find('^');
  const bool replies = caret != std::string_view::npos;
  if (replies) datagram = datagram.substr(0, caret);
  std::string text;
  for (const char c : datagram) {
    if (c != '\r' && c != '\n') text += c;
  }
  if (replies) {
    // A bare "^" is ignored, but "\r\n^" still yields a command: its text is empty, yet its reply
    // is owed.
    if (datagram.empty()) return {};
    return {Kind::kText, 0, std::move(text), std::string(datagram) + "\r\n"};
  }
  if (text.empty()) return {};
  return {Kind::kText, 0, std::move(text)};
}

}  // namespace cwsuite::linesend
