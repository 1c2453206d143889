/*
 * Checks paddle contacts read from a FIFO or a recorded file of kernel input events, and the
 * errors raised when a device cannot be opened. The reading tests write raw records into a
 * temporary directory, then call next() with a deadline and follow its answers from events through
 * timeouts to the final kGone. The opening tests parse an option string, try to open what it names
 * and look for a telling phrase in the DeviceError.
 */
#include "devices/contact_input_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/system/errors.h"
#include "devices/event_record_input.h"
#include "devices/monotonic_clock.h"
#include "devices/serial_port.h"

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

// Builds the raw bytes of one key event, splitting the stamp into whole seconds and the
// microseconds left over: 5000.5 s becomes 5000 and 500000. Anything finer than a microsecond is
// lost.
std::string record(TimePoint at, int code, int value) {
  const auto since = at.time_since_epoch();
  input_event e{};
  e.time.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  e.time.tv_usec = std::chrono::duration_cast<std::chrono::microseconds>(since).count() % 1000000;
  e.type = EV_KEY;
  e.code = static_cast<__u16>(code);
  e.value = value;
  return std::string(reinterpret_cast<const char*>(&e), sizeof e);
}

// Owns a fresh directory under /tmp and deletes it with its contents when the test leaves its
// scope, also after a failed ASSERT.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/contact_input_test.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no temp dir");
    path_ = name;
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(EventRecordInput, AFifoGivesTheRecordsWithTheirStampsAndEndsWithItsWriter) {
  TempDir dir;
  const std::string fifo = dir.file("paddle");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MonotonicClock clock;
  EventRecordInput input(fifo, {}, clock);
  // No writer yet: the wait runs to its deadline.
  EXPECT_EQ(input.next(clock.now() + milliseconds(20)).kind, ContactRead::Kind::kTimeout);
  // Opening a FIFO for writing with O_NONBLOCK fails while nobody has it open for reading, so a
  // valid descriptor also shows that the input holds the reading end.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // A little in the past, so that the second record, 2 ms later, is not stamped ahead of the clock
  // either.
  const TimePoint pressed = clock.now() - milliseconds(3);
  const std::string bytes = record(pressed, KEY_LEFTCTRL, 1) +
                            record(pressed + milliseconds(2), KEY_RIGHTCTRL, 1) +
                            // A stamp from another clock, seconds back: taken as now.
                            record(pressed - std::chrono::seconds(5), KEY_RIGHTCTRL, 0);
  // Written in two pieces, the second record cut across them.
  ASSERT_EQ(write(writer, bytes.data(), 30), 30);
  // With records of 24 bytes, as on 64-bit Linux, the 30 bytes hold the first one whole and 6
  // bytes of the second, which must be kept until the rest arrives.
  ContactRead read = input.next(clock.now() + std::chrono::seconds(5));
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  // The stamp is rounded down to whole microseconds because the record carries no more; the
  // clock's own value may be finer.
  EXPECT_EQ(read.event, (ContactEvent{Contact::kDit, true,
                                      TimePoint(std::chrono::floor<std::chrono::microseconds>(
                                          pressed.time_since_epoch()))}));
  ASSERT_EQ(write(writer, bytes.data() + 30, bytes.size() - 30),
            static_cast<ssize_t>(bytes.size() - 30));
  read = input.next(clock.now() + std::chrono::seconds(5));
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  EXPECT_EQ(read.event.contact, Contact::kDah);
  EXPECT_TRUE(read.event.pressed);
  // Taken before the read, to tell a replaced stamp from the written one: that lies about 5 s
  // back, far outside the 100 ms allowed.
  const TimePoint before = clock.now();
  read = input.next(clock.now() + std::chrono::seconds(5));
  ASSERT_EQ(read.kind, ContactRead::Kind::kEvent);
  EXPECT_FALSE(read.event.pressed);
  EXPECT_GE(read.event.at, before - milliseconds(100));
  close(writer);
  // The only writer has closed, so the reader meets the end of the FIFO and reports kGone with the
  // path in its reason.
  read = input.next(clock.now() + std::chrono::seconds(5));
  EXPECT_EQ(read.kind, ContactRead::Kind::kGone);
  EXPECT_NE(read.why.find(fifo), std::string::npos) << read.why;
  // Once gone it stays gone: even a wait without a deadline returns at once instead of hanging.
  EXPECT_EQ(input.next(TimePoint::max()).kind, ContactRead::Kind::kGone);
}

TEST(EventRecordInput, AFileReplaysAtItsOwnPaceFromTheTimeOfOpening) {
  TempDir dir;
  const std::string path = dir.file("recording");
  // An arbitrary time for the recording; only the 500 ms between its records has to survive the
  // replay.
  const TimePoint recorded(std::chrono::seconds(5000));
  {
    std::ofstream out(path, std::ios::binary);
    // Half a second apart: the deadline below stays ahead of the second
    // record for a thread held up between the two waits (40 ms apart, a
    // hold-up of 30 ms on a loaded machine had the record given out).
    out << record(recorded, KEY_LEFTCTRL, 1) << record(recorded + milliseconds(500), KEY_LEFTCTRL, 0);
  }
  MonotonicClock clock;
  const TimePoint opened = clock.now();
  EventRecordInput input(path, {}, clock);
  const ContactRead first = input.next(TimePoint::max());
  ASSERT_EQ(first.kind, ContactRead::Kind::kEvent);
  EXPECT_GE(first.event.at, opened);
  // Asked with a deadline before the second record's time: a timeout.
  EXPECT_EQ(input.next(first.event.at + milliseconds(10)).kind, ContactRead::Kind::kTimeout);
  // The timeout above must not have used up the record: it is still given, exactly 500 ms after
  // the first and not before the clock has reached its time.
  const ContactRead second = input.next(TimePoint::max());
  ASSERT_EQ(second.kind, ContactRead::Kind::kEvent);
  EXPECT_EQ(second.event.at - first.event.at, milliseconds(500));
  EXPECT_GE(clock.now(), second.event.at);
  EXPECT_EQ(input.next(TimePoint::max()).kind, ContactRead::Kind::kGone);
}

TEST(ContactInputDevice, WhatCannotBeOpenedIsOneClearMessage) {
  TempDir dir;
  MonotonicClock clock;
  struct Case {
    std::string choice;
    // A fragment the message must contain, not the whole of it, as the rest may vary.
    std::string says;
  };
  const Case cases[] = {
      {"evdev:" + dir.file("none"), "No such file"},
      {"evdev:" + dir.path(), "is no input device, FIFO or file"},
      {"evdev:No Such Paddle 1234", "no input device named 'No Such Paddle 1234'"},
      {"midi:hw:97,0,0", "cannot open the MIDI device hw:97,0,0"},
      {"serial:" + dir.file("ttyNone"), dir.file("ttyNone")},
  };
  for (const Case& c : cases) {
    try {
      // Only a DeviceError is caught, so an exception of another type would fail the test, as does
      // an opening that succeeds.
      openContactInput(parsePaddleOption(c.choice), clock);
      ADD_FAILURE() << c.choice << " opened";
    } catch (const DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.choice << ": " << e.what();
    }
  }
}

TEST(ContactInputDevice, APortWithoutStatusLinesIsRefused) {
  // A pseudo-terminal is a tty but has no modem lines to wait on.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char name[64];
  // The name of the slave side, which can be opened only after grantpt() and unlockpt() above; the
  // master stays open until the attempt is over.
  ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
  MonotonicClock clock;
  try {
    openContactInput(parsePaddleOption(std::string("serial:") + name), clock);
    ADD_FAILURE() << "opened";
  } catch (const DeviceError& e) {
    EXPECT_NE(std::string(e.what()).find("status lines"), std::string::npos) << e.what();
  }
  close(master);
}

}  // namespace
}  // namespace cwsuite
