// A hand key's contacts as the line keyer takes them. What has arrived can be
// taken in at once without waiting, so that the keyer learns of a press while
// it keys queued text; and when the line is handed to the key later than its
// first press (after the queued text stopped and PTT's lead), the key's
// events are given out that much later, each at its own time plus the delay,
// so the first element starts then and every press and release keeps its
// length (bounce filtering and squeezes see the times the hand made).
// With a wait set, next() never blocks on the input itself: it waits through
// the keyer's own wait (the keyboard, its signals and the input together)
// and takes in what has arrived after it, so that a stop is heard at once
// while the key keys. Program thread only; the input must outlive this
// object.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/contact_input.h"

namespace cwsuite::linesend {

class HeldContactInput final : public cwsuite::ContactInput {
 public:
  HeldContactInput(cwsuite::ContactInput& input, cwsuite::Clock& clock) : input_(input), clock_(clock) {}

  // Takes in, without waiting, what the input has now. True when a press or
  // the input's end waits to be given out.
  bool takeArrived() {
    takeIn();
    return pressWaiting();
  }
  // The same; returns how many reads it took in.
  std::size_t takeIn();
  // How next() waits: until the deadline, or earlier once something may
  // have arrived; it may throw to end the keying (a stop).
  void setWait(std::function<void(cwsuite::TimePoint)> wait) { wait_ = std::move(wait); }
  bool pressWaiting() const;
  // Anything taken in and not given out yet.
  bool pending() const { return !waiting_.empty(); }
  // The line is the key's from `at`: the first event waiting and all after
  // it are given out delayed so that none comes before `at`.
  void holdUntil(cwsuite::TimePoint at);

  cwsuite::ContactRead next(cwsuite::TimePoint deadline) override;
  int readableDescriptor() const override { return input_.readableDescriptor(); }
  void wakeOn(int fd) override { input_.wakeOn(fd); }

 private:
  // Waits until `until` (or less) and takes in what has come meanwhile.
  void waitAndTake(cwsuite::TimePoint until);

  cwsuite::ContactInput& input_;
  std::function<void(cwsuite::TimePoint)> wait_;
  cwsuite::Clock& clock_;
  std::deque<cwsuite::ContactRead> waiting_;
  cwsuite::Nanos delay_{0};
  bool gone_ = false;
};

}  // namespace cwsuite::linesend
