/*
 * Plays back contact reads from a multimap ordered by time, moving the manual clock as a real wait
 * would let time pass. Once the device is gone, the stored read answers each later call and the
 * rest of the script is not looked at.
 */
#include "tests/support/scripted_contact_input.h"

#include <utility>

namespace test_support {

using cwsuite::ContactRead;

void ScriptedContactInput::pressAt(cwsuite::TimePoint when, cwsuite::Contact contact) {
  script_.emplace(when, ContactRead{ContactRead::Kind::kEvent, {contact, true, when}, {}});
}

void ScriptedContactInput::releaseAt(cwsuite::TimePoint when, cwsuite::Contact contact) {
  script_.emplace(when, ContactRead{ContactRead::Kind::kEvent, {contact, false, when}, {}});
}

void ScriptedContactInput::goneAt(cwsuite::TimePoint when, std::string why) {
  script_.emplace(when, ContactRead{ContactRead::Kind::kGone, {}, std::move(why)});
}

ContactRead ScriptedContactInput::next(cwsuite::TimePoint deadline) {
  if (gone_) return goneRead_;
  // Nothing could ever end this wait, so it is turned into a lasting kGone.
  if (script_.empty() && deadline == cwsuite::TimePoint::max()) {
    gone_ = true;
    goneRead_ = {ContactRead::Kind::kGone, {}, "script ended"};
    return goneRead_;
  }
  if (script_.empty() || script_.begin()->first > deadline) {
    clock_.sleepUntil(deadline);
    return {};
  }
  auto first = script_.begin();
  // A read whose time has already passed leaves the clock where it is.
  clock_.sleepUntil(first->first);
  // Moved out first, because the erase destroys the entry.
  ContactRead read = std::move(first->second);
  script_.erase(first);
  if (read.kind == ContactRead::Kind::kGone) {
    gone_ = true;
    goneRead_ = read;
  }
  return read;
}

}  // namespace test_support
