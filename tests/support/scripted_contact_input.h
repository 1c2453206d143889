// A hand key's contacts scheduled at virtual times on a ManualClock: the
// paddle of the tests. Waiting moves the clock forward to the next scripted
// event, or to the deadline. Owned by the test; the program's thread only.
#pragma once

#include <map>
#include <string>

#include "platform/contact_input.h"
#include "tests/support/manual_clock.h"

namespace test_support {

// next(deadline) gives the first scripted read whose time is not after
// `deadline`, moving the clock to it (never back), or moves the clock to the
// deadline and gives kTimeout. After a kGone, every call gives it again at
// once; an exhausted script waited on with no deadline gives kGone too.
// clock must outlive this object.
class ScriptedContactInput final : public core::ContactInput {
 public:
  explicit ScriptedContactInput(core::ManualClock& clock) : clock_(clock) {}

  void pressAt(core::TimePoint when, core::Contact contact);
  void releaseAt(core::TimePoint when, core::Contact contact);
  // The device goes away at `when`.
  void goneAt(core::TimePoint when, std::string why = "unplugged");

  core::ContactRead next(core::TimePoint deadline) override;

 private:
  core::ManualClock& clock_;
  std::multimap<core::TimePoint, core::ContactRead> script_;
  bool gone_ = false;
  core::ContactRead goneRead_;
};

}  // namespace test_support
