/*
 * Keeps for each of three contacts the state its source reports (raw) and the state passed on
 * (counted), and emits an event when the second changes. feed() and releaseAll() run advanceTo()
 * first, so that deadlines already due are emitted before the new event. last_ keeps time from
 * running backwards.
 */
#include "core/paddle/contact_filter.h"

#include <algorithm>

namespace cwsuite {

ContactFilter::ContactFilter(ContactFilterSettings settings) : settings_(settings) {
  // Far enough back that the first press passes the debounce test at once, even at a time near
  // zero.
  for (State& s : states_) s.countedAt = TimePoint{Nanos::min() / 2};
}

std::optional<TimePoint> ContactFilter::deadlineOf(const State& s) const {
  if (s.ignored) return std::nullopt;
  std::optional<TimePoint> deadline;
  if (s.raw != s.counted) deadline = s.countedAt + settings_.debounce;
  if (s.counted) {
    const TimePoint letGo = s.countedAt + settings_.longestHold;
    deadline = deadline ? std::min(*deadline, letGo) : letGo;
  }
  return deadline;
}

std::optional<TimePoint> ContactFilter::nextDeadline() const {
  std::optional<TimePoint> next;
  for (const State& s : states_) {
    if (const auto d = deadlineOf(s)) next = next ? std::min(*next, *d) : *d;
  }
  return next;
}

void ContactFilter::advanceTo(TimePoint now, std::vector<ContactEvent>& out) {
  while (true) {
    int which = -1;
    TimePoint when = TimePoint::max();
    for (int i = 0; i < 3; ++i) {
      const auto d = deadlineOf(states_[i]);
      if (d && *d <= now && *d < when) {
        which = i;
        when = *d;
      }
    }
    if (which < 0) break;
    State& s = states_[which];
    const auto contact = static_cast<Contact>(which);
    if (s.counted && when >= s.countedAt + settings_.longestHold) {
      s.counted = false;
      s.ignored = s.raw;
      ++heldTooLong_;
    } else {
      s.counted = s.raw;
    }
    // Stamped with the deadline, not with now: with a 5 ms debounce, a press at 0 ms released at 2
    // ms gives its release as at 5 ms, however late this runs.
    s.countedAt = when;
    out.push_back({contact, s.counted, when});
  }
  last_ = std::max(last_, now);
}

void ContactFilter::feed(const ContactEvent& event, std::vector<ContactEvent>& out) {
  const TimePoint at = std::max(event.at, last_);
  advanceTo(at, out);
  State& s = states_[static_cast<int>(event.contact)];
  s.raw = event.pressed;
  if (s.ignored) {
    if (!s.raw) {
      s.ignored = false;
      // The release was given out earlier, so nothing is emitted; restarting the debounce holds
      // back a bounce that follows at once.
      s.countedAt = at;
    }
    return;
  }
  if (s.raw != s.counted && at >= s.countedAt + settings_.debounce) {
    s.counted = s.raw;
    s.countedAt = at;
    out.push_back({event.contact, s.counted, at});
  }
}

void ContactFilter::releaseAll(TimePoint at, std::vector<ContactEvent>& out) {
  at = std::max(at, last_);
  advanceTo(at, out);
  for (int i = 0; i < 3; ++i) {
    State& s = states_[i];
    if (s.counted) out.push_back({static_cast<Contact>(i), false, at});
    // A contact still held at its source stays mute until its release is fed.
    s.ignored = s.raw;
    s.counted = false;
    s.countedAt = at;
  }
}

bool ContactFilter::takeHeldTooLong() {
  if (heldTooLong_ == 0) return false;
  --heldTooLong_;
  return true;
}

}  // namespace cwsuite
