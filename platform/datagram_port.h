// A datagram port: where a logging program's keyer commands arrive (UDP) and
// where their replies go. Owned by the program; called only from its thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cwsuite {

// Where a port listens: an IPv4 address and a UDP port.
struct ListenAddress {
  std::string host = "127.0.0.1";
  std::uint16_t port = 6789;
  bool operator==(const ListenAddress&) const = default;
};

struct Datagram {
  std::string bytes;
  // The sender, as the port knows it: opaque, for reply() only.
  std::string from;
};

class DatagramPort {
 public:
  virtual ~DatagramPort() = default;
  // A datagram that has arrived, without waiting; nullopt when none waits.
  // Datagrams from a sender the port refuses never come out.
  virtual std::optional<Datagram> take() = 0;
  // Sends `bytes` back to the sender of a datagram; a failure is dropped (a
  // logger that went away must not stop the keying).
  virtual void reply(const Datagram& to, std::string_view bytes) = 0;
};

}  // namespace cwsuite
