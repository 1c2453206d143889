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

class ScriptedDatagramPort final : public core::DatagramPort {
 public:
  struct Reply {
    core::TimePoint at;
    std::string to;
    std::string bytes;
  };
  // clock must outlive this object. Each take() moves the clock on by
  // `takeCost`: what receiving a datagram costs the program.
  explicit ScriptedDatagramPort(core::ManualClock& clock,
                                core::Nanos takeCost = core::Nanos::zero())
      : clock_(clock), takeCost_(takeCost) {}

  // A datagram from `from` that can be taken from `when` on. Datagrams of
  // the same time come in the order they were scheduled.
  void at(core::TimePoint when, std::string bytes,
          std::string from = "logger");

  // The first scheduled datagram whose time has come.
  std::optional<core::Datagram> take() override;
  void reply(const core::Datagram& to, std::string_view bytes) override;

  std::vector<Reply> replies;
  std::size_t remaining() const { return script_.size(); }
  // When the first datagram not taken yet can be taken; nullopt: none left.
  std::optional<core::TimePoint> nextArrival() const;

 private:
  core::ManualClock& clock_;
  core::Nanos takeCost_;
  std::multimap<core::TimePoint, core::Datagram> script_;
};

}  // namespace test_support
