// The keyer of a hand key: contact events in, the key line's edges out, timed
// as the keyboard keyer times its elements (a dot, a dash three dots, one
// dot of silence after each). Modes:
//  - straight: the line follows the contacts (any of them) as they are;
//  - iambic-a and iambic-b: squeezing both paddles alternates dits and dahs.
//    A paddle pressed while an element sounds (or during its space) is
//    remembered and sent next (dot and dash memory). In mode B the other
//    paddle is remembered too when it is held as an element starts, so that
//    letting go of a squeeze during an element sends one more element of the
//    other kind; in mode A the keyer stops after the element it is sending;
//  - ultimatic: with both paddles held the one pressed last repeats;
//  - single: the element of the paddle pressed first repeats while it is held
//    (a single-lever paddle); the other counts once it is let go.
// Contacts of kind kStraight key the line in straight mode only. Time comes
// from the events and from advanceTo(); nothing here reads a clock. One
// thread.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/morse/element_timing.h"
#include "core/morse/elements.h"
#include "platform/contact_input.h"

namespace cwsuite {

enum class KeyerMode { kStraight, kIambicA, kIambicB, kUltimatic, kSingle };

// The mode of a --keyer value; nothing for an unknown one.
std::optional<KeyerMode> keyerModeOf(std::string_view name);
std::string_view nameOf(KeyerMode mode);

struct KeyerTimes {
  Nanos dot{0};
  Nanos dash{0};
  Nanos space{0};  // the silence after every element
};

// The practice programs' element lengths: dot, dash, and a dot after each.
KeyerTimes keyerTimesOf(const ElementTiming& timing);

struct KeyEdge {
  TimePoint at{};
  bool down = false;
  bool operator==(const KeyEdge&) const = default;
};

class PaddleKeyer {
 public:
  // swap: the dit contact sends dahs and the dah contact dits.
  PaddleKeyer(KeyerMode mode, KeyerTimes times, bool swap = false);

  // New lengths, from the next element on.
  void setTimes(KeyerTimes times) { times_ = times; }
  KeyerMode mode() const { return mode_; }

  // One contact event, after running up to its time (a stamp before the last
  // time seen is taken at that time). Edges go to `out` in time order.
  void contact(const ContactEvent& event, std::vector<KeyEdge>& out);
  // Runs up to `now`: the edges of the elements due by then.
  void advanceTo(TimePoint now, std::vector<KeyEdge>& out);
  // When advanceTo next has an edge to give; nothing when idle.
  std::optional<TimePoint> nextDeadline() const;
  // Line up at `at` and everything forgotten: the element sounding, the
  // memories and the contacts held (they count again when pressed again).
  void stop(TimePoint at, std::vector<KeyEdge>& out);

  bool down() const { return down_; }
  // Sending an element, or a contact held.
  bool busy() const;

 private:
  enum class Phase { kIdle, kMark, kSpace };
  void start(Element element, TimePoint at, std::vector<KeyEdge>& out);
  std::optional<Element> choose() const;
  void edge(TimePoint at, bool down, std::vector<KeyEdge>& out);

  KeyerMode mode_;
  KeyerTimes times_;
  bool swap_;
  std::array<bool, 3> held_{};  // by Contact, after the swap
  std::array<TimePoint, 2> pressedAt_{};
  std::array<bool, 2> remembered_{};
  Phase phase_ = Phase::kIdle;
  Element element_ = Element::kDot;
  TimePoint markEnd_{}, elementEnd_{};
  TimePoint now_{};
  bool down_ = false;
};

}  // namespace cwsuite
