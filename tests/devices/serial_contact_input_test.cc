/*
 * Feeds a SerialContactInput from scripted status lines and checks the events, timeouts and end
 * that next() reports. The input's own thread blocks in waitForChange while the test thread
 * changes the model's state, which both share under one mutex and one condition variable. Each
 * test gives the model away by unique_ptr and, where it goes on changing the lines, keeps a
 * reference that is good only while the input lives.
 */
#include "devices/serial_contact_input.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <condition_variable>
#include <mutex>

#include "core/system/errors.h"
#include "devices/monotonic_clock.h"

namespace cwsuite {
namespace {

using std::chrono::seconds;

// Status lines set by the test; the waiting thread is woken by each change
// made while it waits, as the kernel's wait is. set() waits for the thread
// to be waiting first.
class ModelLines final : public StatusLines {
 public:
  // Blocks for good if no thread ever waits, so bits wanted at the start go through
  // setBeforeStart. Two calls in a row may be seen as one change, since waiting_ falls only when
  // the woken thread runs; the tests take an event between calls.
  void set(int bits) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waiting_; });
    bits_ = bits;
    ++changes_;
    changed_.notify_all();
  }
  void setBeforeStart(int bits) {
    std::lock_guard lock(mutex_);
    bits_ = bits;
  }
  void unplug() {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    changed_.notify_all();
  }
  // Wakes nobody: the failure is met at the next read.
  void failReads() {
    std::lock_guard lock(mutex_);
    failReads_ = true;
  }

  bool waitForChange(std::string& why) override {
    std::unique_lock lock(mutex_);
    // Taken under the mutex that set() holds too, so a later change cannot be missed. Counting
    // changes, not comparing bits, also wakes the thread when the same bits are set again.
    const int seen = changes_;
    waiting_ = true;
    // Lets a set() that is blocked on waiting_ go ahead.
    changed_.notify_all();
    // A wake() made before this wait is remembered in woken_ and ends it at once. unplugged_ is
    // never cleared, so after unplug() every wait fails.
    changed_.wait(lock, [&] { return changes_ != seen || unplugged_ || woken_; });
    waiting_ = false;
    woken_ = false;
    if (unplugged_) {
      why = "the adapter was unplugged";
      return false;
    }
    return true;
  }
  std::optional<int> read(std::string& why) override {
    std::lock_guard lock(mutex_);
    if (failReads_) {
      why = "no lines";
      return std::nullopt;
    }
    return bits_;
  }
  void wake() override {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int bits_ = 0;
  int changes_ = 0;
  bool unplugged_ = false;
  bool woken_ = false;
  bool waiting_ = false;
  bool failReads_ = false;
};

// The 5 s limit turns a missing event into a failed check instead of a hang.
ContactRead nextOf(SerialContactInput& input, MonotonicClock& clock) {
  return input.next(clock.now() + seconds(5));
}

TEST(SerialContactInput, LineChangesAreContactsFromTheWaitingThread) {
  MonotonicClock clock;
  auto owned = std::make_unique<ModelLines>();
  ModelLines& lines = *owned;
  // DSR closed already at the start: a dah pressed from then.
  lines.setBeforeStart(TIOCM_DSR);
  SerialContactInput input(std::move(owned), "model", {}, clock);
  ContactRead read = nextOf(input, clock);
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  EXPECT_EQ(read.event.contact, Contact::kDah);
  EXPECT_TRUE(read.event.pressed);
  // Nothing more until a line changes: a wait to its deadline.
  EXPECT_EQ(input.next(clock.now() + std::chrono::milliseconds(20)).kind,
            ContactRead::Kind::kTimeout);
  const TimePoint before = clock.now();
  lines.set(TIOCM_CTS | TIOCM_RI);  // dit closed, dah open, RI unmapped
  read = nextOf(input, clock);
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  // The expected time is copied from the event itself, so this compares only contact and
  // direction; the next line checks the time.
  EXPECT_EQ(read.event, (ContactEvent{Contact::kDit, true, read.event.at}));
  EXPECT_GE(read.event.at, before);
  read = nextOf(input, clock);
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  EXPECT_EQ(read.event.contact, Contact::kDah);
  EXPECT_FALSE(read.event.pressed);
  lines.unplug();
  read = nextOf(input, clock);
  EXPECT_EQ(read.kind, ContactRead::Kind::kGone);
  EXPECT_EQ(read.why, "the adapter was unplugged");
  // The end is lasting: even without a deadline, next() returns instead of waiting.
  EXPECT_EQ(input.next(TimePoint::max()).kind, ContactRead::Kind::kGone);
}

TEST(SerialContactInput, TheMapChoosesTheLinesAndStoppingEndsTheThread) {
  MonotonicClock clock;
  auto owned = std::make_unique<ModelLines>();
  ModelLines& lines = *owned;
  {
    SerialContactInput input(std::move(owned), "model",
                             {.dit = StatusLine::kDcd, .dah = StatusLine::kNone,
                              .straight = StatusLine::kRi},
                             clock);
    // CTS and DSR close too but are not in this map, so the first event must come from RI.
    lines.set(TIOCM_CTS | TIOCM_DSR | TIOCM_RI);
    ContactRead read = nextOf(input, clock);
    ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
    EXPECT_EQ(read.event.contact, Contact::kStraight);
    // RI opens in the same change, yet the dit comes first. The straight key's release is left
    // unread when the input is destroyed.
    lines.set(TIOCM_CD);
    read = nextOf(input, clock);
    ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
    EXPECT_EQ(read.event.contact, Contact::kDit);
    EXPECT_TRUE(read.event.pressed);
    // Destroyed while its thread waits: it is woken and joined.
  }
  SUCCEED();
}

TEST(SerialContactInput, LinesThatCannotBeReadAreRefusedOrEndTheInput) {
  MonotonicClock clock;
  auto refused = std::make_unique<ModelLines>();
  refused->failReads();
  // The failure reaches the caller as an exception when it is met during construction, and as
  // kGone when it comes later.
  EXPECT_THROW(SerialContactInput(std::move(refused), "model", {}, clock), DeviceError);

  auto owned = std::make_unique<ModelLines>();
  ModelLines& lines = *owned;
  SerialContactInput input(std::move(owned), "model", {}, clock);
  // The order matters: construction needs a read that works, and set() then wakes the thread to
  // meet the failing one.
  lines.failReads();
  lines.set(TIOCM_CTS);
  const ContactRead read = nextOf(input, clock);
  EXPECT_EQ(read.kind, ContactRead::Kind::kGone);
  EXPECT_EQ(read.why, "no lines");
}

}  // namespace
}  // namespace cwsuite
