// The keyer's command line: the key line, the side tone's output, the length
// of a delay step, the network keyer's port, PTT, --help and --version. Pure parsing with getopt_long;
// main() opens the devices. Program thread only (getopt keeps globals).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyline/key_line_option.h"
#include "core/paddle/paddle_option.h"
#include "core/sound/sound_option.h"
#include "linesend/network_command.h"
#include "linesend/paddle_session.h"
#include "platform/clock.h"
#include "platform/datagram_port.h"

namespace cwsuite::linesend {

inline constexpr long kLongestStepMicros = 1'000'000;
inline constexpr long kLongestPttTailMs = 10'000;
inline constexpr long kDefaultPttTailMs = 200;
inline constexpr long kDefaultLongestKeyDownS = 15;
inline constexpr long kLongestKeyDownS = 600;

struct KeyerOptions {
  cwsuite::KeyLineChoice keyLine = cwsuite::defaultKeyLineChoice();
  cwsuite::SoundChoice sound;  // the default device, not named
  cwsuite::Nanos step = std::chrono::microseconds(500);
  // --listen: serve a logging program's keyer commands over UDP.
  std::optional<cwsuite::ListenAddress> listen;
  // --ptt: the push-to-talk line (kind kRts or kDtr), its lead and tail.
  std::optional<cwsuite::KeyLineChoice> ptt;
  cwsuite::Nanos pttLead{};
  cwsuite::Nanos pttTail = std::chrono::milliseconds(kDefaultPttTailMs);
  // --network-ports: where the network's device command may move the key
  // line besides real serial ports (listed paths), or off.
  std::vector<std::string> networkPorts;
  bool networkPortsOff = false;
  // --longest-key-down: the longest continuous key-down, whatever asks for it.
  cwsuite::Nanos longestKeyDown = std::chrono::seconds(kDefaultLongestKeyDownS);
  // --wpm: the rate keyed from the start (1 to 99), instead of 25.
  std::optional<float> wpm;
  // --paddle: a hand key that keys the line too; --keyer, --paddle-swap and
  // --debounce for it.
  std::optional<cwsuite::PaddleChoice> paddle;
  PaddleChoice paddleChoice;
  // --line-follows-tone: the key line (and PTT) switched as the side tone is
  // heard, for every keying; without it, only the network's keying with a
  // sound output follows the tone, and never the hand key's.
  bool lineFollowsTone = false;
  // --invert: key down is the line low.
  bool invert = false;
  bool help = false;
  bool version = false;
};

// Throws cwsuite::UsageError for an unknown option, a missing or bad value, a
// step outside 1..1000000 microseconds, or any argument that is no option.
KeyerOptions parseKeyerOptions(int argc, char* const argv[]);

// "PORT", "ADDR:PORT" or "" (the default 127.0.0.1:6789); port 0 takes a
// free one, which the program names at start-up. Throws
// cwsuite::UsageError for anything else.
cwsuite::ListenAddress parseListenOption(std::string_view value);

// Whether the key line and PTT follow the side tone by the sound output's
// latency (when it has one): asked for, or the network's keying without a
// hand key. A hand key keys a transmitter at once unless asked.
bool keyLineFollowsTone(const KeyerOptions& options);

// The --help text.
std::string keyerUsage();

}  // namespace cwsuite::linesend
