// The keyer's UDP port on real sockets, on free ports of the loopback.
#include "devices/udp_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/system/errors.h"

namespace cwsuite {
namespace {

// The next datagram the port takes, waiting for its socket to be readable
// (a loopback datagram may be delivered a little after its send on a loaded
// machine); nothing after 10 s.
std::optional<Datagram> takeNext(UdpPort& port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (true) {
    if (std::optional<Datagram> got = port.take()) return got;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{port.descriptor(), POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(left.count()));
  }
}

// A logger's socket bound to `host`, sending to and receiving from a port.
class Client {
 public:
  // The port stays zero, so the system picks a free one; only the source address depends on the
  // host.
  explicit Client(const char* host) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, host, &at.sin_addr);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // A lost reply fails the test instead of hanging it.
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~Client() { ::close(fd_); }
  void send(std::uint16_t port, const std::string& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::sendto(fd_, bytes.data(), bytes.size(), 0,
                       reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(bytes.size()));
  }
  std::string receive() {
    char buffer[256];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    // A timeout comes back as readable text, so the comparison in the test fails with a clear
    // message.
    return got < 0 ? std::string("(nothing)") : std::string(buffer, got);
  }

 private:
  int fd_;
};

TEST(UdpPortTest, TakesDatagramsInOrderAndRepliesToTheirSender) {
  UdpPort port({"127.0.0.1", 0});
  ASSERT_NE(port.boundPort(), 0);
  EXPECT_EQ(port.take(), std::nullopt);
  Client logger("127.0.0.1");
  logger.send(port.boundPort(), "\x1b" "2 30");
  logger.send(port.boundPort(), "CQ TEST\r\n");
  const std::optional<Datagram> first = takeNext(port);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bytes, "\x1b" "2 30");
  const std::optional<Datagram> second = takeNext(port);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->bytes, "CQ TEST\r\n");
  port.reply(*second, "hdone");
  EXPECT_EQ(logger.receive(), "hdone");
}

TEST(UdpPortTest, OnLoopbackOnlyTheBoundAddressIsHeard) {
  UdpPort port({"127.0.0.1", 0});
  Client stranger("127.0.0.2");
  Client logger("127.0.0.1");
  stranger.send(port.boundPort(), "refused");
  logger.send(port.boundPort(), "taken");
  std::optional<Datagram> got = takeNext(port);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, "taken");
  EXPECT_EQ(port.take(), std::nullopt);

  // Bound to every address, any sender is heard.
  UdpPort open({"0.0.0.0", 0});
  stranger.send(open.boundPort(), "heard");
  got = takeNext(open);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bytes, "heard");
}

TEST(UdpPortTest, AnAddressThatCannotBeBoundIsADeviceError) {
  // Stays open during the loop, so its port is in use when the third entry tries it.
  UdpPort taken({"127.0.0.1", 0});
  // A host name and an address with three parts both fail: only a full numeric address is
  // accepted.
  for (const ListenAddress& bad :
       {ListenAddress{"localhost", 6789}, ListenAddress{"1.2.3", 6789},
        ListenAddress{"127.0.0.1", taken.boundPort()}}) {
    SCOPED_TRACE(bad.host + ":" + std::to_string(bad.port));
    try {
      UdpPort port(bad);
      ADD_FAILURE() << "bound";
    } catch (const DeviceError& e) {
      // The message has to name the host that could not be bound.
      EXPECT_NE(std::string(e.what()).find(bad.host), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace cwsuite
