// Datagrams scheduled at virtual times on a ManualClock, and the replies the
// program sends, each with its time: the network of the tests. Owned by the
// test; called only from the program's thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/datagram_port.h"
#include "tests/support/manual_clock.h"

namespace test_support {

class ScriptedDatagramPort final : public cwsuite::DatagramPort {
 public:
  struct Reply {
    cwsuite::TimePoint at;
    std::string to;
    std::string bytes;
  };
  // clock must outlive this object. Each take() moves the clock on by
  // `takeCost`: what receiving a datagram costs the program.
  explicit ScriptedDatagramPort(cwsuite::ManualClock& clock,
                                cwsuite::Nanos takeCost = cwsuite::Nanos::zero())
      : clock_(clock), takeCost_(takeCost) {}

  // A datagram from `from` that can be taken from `when` on. Datagrams of
  // the same time come in the order they were scheduled.
  void at(cwsuite::TimePoint when, std::string bytes,
          std::string from = "logger");

  // The first scheduled datagram whose time has come.
  std::optional<cwsuite::Datagram> take() override;
  void reply(const cwsuite::Datagram& to, std::string_view bytes) override;

  std::vector<Reply> replies;
  std::size_t remaining() const { return script_.size(); }
  // When the first datagram not taken yet can be taken; nullopt: none left.
  std::optional<cwsuite::TimePoint> nextArrival() const;

 private:
  cwsuite::ManualClock& clock_;
  cwsuite::Nanos takeCost_;
  std::multimap<cwsuite::TimePoint, cwsuite::Datagram> script_;
};

}  // namespace test_support
