// Any datagram through the network keyer's parser: it never crashes, and
// what it gives is within the ranges the keyer relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "linesend/network_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cwsuite::linesend::NetworkCommand;
  using Kind = NetworkCommand::Kind;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const NetworkCommand c = cwsuite::linesend::parseDatagram(bytes);
  auto within = [&c](int low, int high) {
    if (c.value < low || c.value > high) std::abort();
  };
  switch (c.kind) {
    case Kind::kText:
      // Something to key or a caret's reply; never a line end keyed, never
      // a byte from past the datagram's NUL or caret.
      if ((c.text.empty() && c.reply.empty()) ||
          c.text.find_first_of(std::string_view("\r\n\0^", 4)) != std::string::npos) {
        std::abort();
      }
      if (!c.reply.empty() &&
          (c.reply.size() < 3 || c.reply.substr(c.reply.size() - 2) != "\r\n" ||
           c.reply.find_first_of(std::string_view("\0^", 2)) != std::string::npos)) {
        std::abort();
      }
      break;
    case Kind::kReply:
      if (c.text.find('\0') != std::string::npos) std::abort();
      break;
    case Kind::kSpeed:
      within(cwsuite::linesend::kLowestNetworkWpm, cwsuite::linesend::kHighestNetworkWpm);
      break;
    case Kind::kTone:
      within(0, cwsuite::linesend::kHighestNetworkHertz);
      break;
    case Kind::kWeighting:
      within(-cwsuite::linesend::kLargestWeighting, cwsuite::linesend::kLargestWeighting);
      break;
    case Kind::kPtt:
      within(0, 1);
      break;
    case Kind::kTune:
      within(1, cwsuite::linesend::kLongestTuneSeconds);
      break;
    case Kind::kPttLead:
      within(0, cwsuite::linesend::kLongestPttLeadMs);
      break;
    case Kind::kDevice:
      if (c.text.empty()) std::abort();
      break;
    default:
      break;
  }
  // Only an Escape starts a command.
  if (c.kind != Kind::kText && c.kind != Kind::kIgnored &&
      (bytes.empty() || bytes[0] != 27)) {
    std::abort();
  }
  return 0;
}
