// What stands between a key's contacts and the keyer: bounce is filtered
// (a change is taken at once, and further changes of that contact within the
// debounce time only settle its state when the time is up, so a clean press
// costs no latency), and a contact held longer than the longest hold is
// released, so that a stuck key or a shorted cable cannot hold a transmitter
// on the air; it counts again once its source releases it. Time comes from
// the events and from advanceTo(); nothing here reads a clock. One thread.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/contact_input.h"

namespace cwsuite {

struct ContactFilterSettings {
  Nanos debounce = std::chrono::milliseconds(5);
  Nanos longestHold = std::chrono::seconds(10);
};

class ContactFilter {
 public:
  explicit ContactFilter(ContactFilterSettings settings = {});

  // One event of the source. A stamp before the last time seen is taken as
  // at that time. The filtered events go to `out` in time order, after those
  // that advanceTo(event time) gives.
  void feed(const ContactEvent& event, std::vector<ContactEvent>& out);
  // The filtered events due by `now`: a bounce settled, a stuck contact let go.
  void advanceTo(TimePoint now, std::vector<ContactEvent>& out);
  // When advanceTo next has something to give; nothing when it has not.
  std::optional<TimePoint> nextDeadline() const;
  // Every contact that counts as pressed released at `at`, as when the source
  // has gone; they count again after their source releases them.
  void releaseAll(TimePoint at, std::vector<ContactEvent>& out);
  // True once for each release of a contact held too long.
  bool takeHeldTooLong();

 private:
  struct State {
    bool raw = false;       // as the source says
    bool counted = false;   // as given out
    TimePoint countedAt{};  // when `counted` last changed
    bool ignored = false;   // let go while the source still holds it
  };
  std::optional<TimePoint> deadlineOf(const State& state) const;

  ContactFilterSettings settings_;
  std::array<State, 3> states_{};
  TimePoint last_{};
  int heldTooLong_ = 0;
};

}  // namespace cwsuite
