// The keyer's UDP port: a bound, non-blocking datagram socket. Refuses
// datagrams from any address but the one it is bound to, unless it is bound
// to another than the loopback address (a named ADDR). Owns its descriptor;
// program thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/datagram_port.h"

namespace cwsuite {

class UdpPort final : public DatagramPort {
 public:
  // Binds an IPv4 UDP socket. Port 0 takes a free one (see boundPort()).
  // Throws DeviceError naming the address when it cannot be bound.
  explicit UdpPort(const ListenAddress& address);
  ~UdpPort() override;
  UdpPort(const UdpPort&) = delete;
  UdpPort& operator=(const UdpPort&) = delete;

  std::optional<Datagram> take() override;
  void reply(const Datagram& to, std::string_view bytes) override;

  std::uint16_t boundPort() const { return boundPort_; }
  // The socket, to wait on beside other inputs (readable: a datagram waits).
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint16_t boundPort_ = 0;
  // Only this sender address is taken, when set (bound to loopback).
  std::optional<std::uint32_t> onlyFrom_;
};

}  // namespace cwsuite
