/*
 * Hands out scheduled datagrams in time order once the manual clock has reached them, and logs
 * replies with the time they were sent. Taking never waits: nextArrival() tells a caller how far
 * the clock must move.
 */
#include "tests/support/scripted_datagram_port.h"

#include <utility>

namespace test_support {

void ScriptedDatagramPort::at(cwsuite::TimePoint when, std::string bytes,
                              std::string from) {
  script_.emplace(when, cwsuite::Datagram{std::move(bytes), std::move(from)});
}

std::optional<cwsuite::Datagram> ScriptedDatagramPort::take() {
  if (script_.empty() || script_.begin()->first > clock_.now()) {
    return std::nullopt;
  }
  cwsuite::Datagram datagram = std::move(script_.begin()->second);
  script_.erase(script_.begin());
  // Charged only when a datagram is taken: at a cost of 2 ms, one taken at 10 ms leaves the clock
  // at 12 ms, and another due at 11 ms can then be taken at once.
  clock_.advance(takeCost_);
  return datagram;
}

std::optional<cwsuite::TimePoint> ScriptedDatagramPort::nextArrival() const {
  if (script_.empty()) return std::nullopt;
  return script_.begin()->first;
}

void ScriptedDatagramPort::reply(const cwsuite::Datagram& to,
                                 std::string_view bytes) {
  replies.push_back({clock_.now(), to.from, std::string(bytes)});
}

}  // namespace test_support
