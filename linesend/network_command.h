// The datagrams a logging program sends to a network keyer: plain text to
// key, or Escape (27), a code and a value. Pure parsing of outside input
// (fuzzed); any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace cwsuite::linesend {

inline constexpr int kLowestNetworkWpm = 4;
inline constexpr int kHighestNetworkWpm = 60;
inline constexpr int kHighestNetworkHertz = 4000;
inline constexpr int kLargestWeighting = 50;
inline constexpr int kLongestTuneSeconds = 10;
inline constexpr int kLongestPttLeadMs = 50;
// Each "+" or "-" in a text changes the speed by this for the rest of it.
inline constexpr int kSpeedStepWpm = 2;

struct NetworkCommand {
  enum class Kind {
    kText,       // `text`: characters to key, "+" and "-" speed marks;
                 // `reply` (a caret's) goes back after its last key-up
    kReset,      // back to the start-up settings
    kSpeed,      // `value` wpm
    kTone,       // `value` Hz, 0 for no side tone
    kAbort,      // stop within the current element, drop the queue
    kExit,       // end the program
    kWordMode,   // an abort lets the word being keyed end first
    kWeighting,  // `value` percent of a dot, -50..50
    kDevice,     // `text`: the key line's port
    kPtt,        // `value` 1 on, 0 off
    kTune,       // key down for `value` seconds
    kPttLead,    // `value` ms before the first key-down
    kReply,      // `text`: "h" and it go back after the next text's last
                 // key-up
    kIgnored,    // accepted and ignored (band bits, sound system, volume), an
                 // unknown code, a value out of range, an empty text
  };
  NetworkCommand() = default;
  NetworkCommand(Kind k, int v, std::string t = {}, std::string r = {})
      : kind(k), value(v), text(std::move(t)), reply(std::move(r)) {}

  Kind kind = Kind::kIgnored;
  int value = 0;
  std::string text;
  std::string reply;  // kText: the bytes sent back, empty for none
  bool operator==(const NetworkCommand&) const = default;
};

// One datagram, up to its first NUL. Text loses its line ends; a caret ends
// it, and what was before it comes back with "\r\n" once keyed. A
// command's value is a whole number, spaces and a line end around it
// allowed.
NetworkCommand parseDatagram(std::string_view datagram);

}  // namespace cwsuite::linesend
