/*
 * Opens one UDP socket at construction and then passes datagrams through it one at a time. The
 * constructor binds and reads back the real address, which also decides whether senders are
 * filtered. A datagram from take() carries its sender's raw socket address as bytes, and reply()
 * copies these back to know where to send.
 */
#include "devices/udp_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

std::string named(const ListenAddress& address) {
  return address.host + ":" + std::to_string(address.port);
}

}  // namespace

UdpPort::UdpPort(const ListenAddress& address) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(address.port);
  // Only dotted numbers pass: inet_pton looks no names up, so a host of "localhost" throws.
  if (inet_pton(AF_INET, address.host.c_str(), &at.sin_addr) != 1) {
    throw DeviceError("cannot listen on " + named(address) +
                      ": not an IPv4 address");
  }
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0 ||
      ::bind(fd_, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    // Saved first, because close() may overwrite errno. The destructor does not run when a
    // constructor throws, so the descriptor is closed here.
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    throw DeviceError("cannot listen on " + named(address) + ": " +
                      std::generic_category().message(error));
  }
  socklen_t length = sizeof at;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
  boundPort_ = ntohs(at.sin_port);
  // A keyer on the loopback address takes commands from this machine only.
  if (ntohl(at.sin_addr.s_addr) >> 24 == 127) onlyFrom_ = at.sin_addr.s_addr;
}

UdpPort::~UdpPort() { ::close(fd_); }

std::optional<Datagram> UdpPort::take() {
  std::array<char, 65536> buffer;
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got =
        ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                   reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: nothing waits. Other errors (an ICMP refusal of an earlier
      // reply) leave nothing to take either.
      return std::nullopt;
    }
    if (onlyFrom_ && from.sin_addr.s_addr != *onlyFrom_) continue;
    Datagram datagram;
    datagram.bytes.assign(buffer.data(), static_cast<std::size_t>(got));
    datagram.from.assign(reinterpret_cast<const char*>(&from), sizeof from);
    return datagram;
  }
}

void UdpPort::reply(const Datagram& to, std::string_view bytes) {
  // The copy below reads exactly this many bytes, so a sender of any other size gets no reply.
  if (to.from.size() != sizeof(sockaddr_in)) return;
  sockaddr_in peer;
  std::memcpy(&peer, to.from.data(), sizeof peer);
  // Dropped when it cannot go: MSG_DONTWAIT, no retry.
  (void)::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
}

}  // namespace cwsuite
