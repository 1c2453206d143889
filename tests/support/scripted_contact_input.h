// A hand key's contacts scheduled at virtual times on a ManualClock: the
// paddle of the tests. Waiting moves the clock forward to the next scripted
// event, or to the deadline. Owned by the test; the program's thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/contact_input.h"
#include "tests/support/manual_clock.h"

namespace test_support {

// next(deadline) gives the first scripted read whose time is not after
// `deadline`, moving the clock to it (never back), or moves the clock to the
// deadline and gives kTimeout. After a kGone, every call gives it again at
// once; an exhausted script waited on with no deadline gives kGone too.
// clock must outlive this object.
class ScriptedContactInput final : public cwsuite::ContactInput {
 public:
  explicit ScriptedContactInput(cwsuite::ManualClock& clock) : clock_(clock) {}

  void pressAt(cwsuite::TimePoint when, cwsuite::Contact contact);
  void releaseAt(cwsuite::TimePoint when, cwsuite::Contact contact);
  // The device goes away at `when`.
  void goneAt(cwsuite::TimePoint when, std::string why = "unplugged");

  cwsuite::ContactRead next(cwsuite::TimePoint deadline) override;
  // When the next scripted read comes; nullopt when none is left.
  std::optional<cwsuite::TimePoint> nextAt() const {
    if (script_.empty()) return std::nullopt;
    return script_.begin()->first;
  }

 private:
  cwsuite::ManualClock& clock_;
  std::multimap<cwsuite::TimePoint, cwsuite::ContactRead> script_;
  bool gone_ = false;
  cwsuite::ContactRead goneRead_;
};

}  // namespace test_support
