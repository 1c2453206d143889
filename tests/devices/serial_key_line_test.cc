/*
 * Drives a SerialKeyLine on the slave side of a pseudo-terminal and checks which ioctl requests
 * its line-control writes become. Many cases replace the ioctl with a recorder that logs each
 * request and can fail chosen ones, which also covers the modem lines a pty refuses; the others
 * use the kernel's own call. releaseKeyLineFromSignal takes no line and acts on those open in the
 * process, so a case that leaves one open would disturb the next.
 */
#include "devices/serial_key_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cwsuite {
namespace {

// A pseudo-terminal: the slave is the "serial port", opened the way the
// programs open one.
class Pty {
 public:
  Pty() {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. The slave can be
    // opened only after grantpt and unlockpt.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[64];
    if (::ptsname_r(master_, name, sizeof name) != 0)
      throw std::runtime_error("no pts name");
    path_ = name;
  }
  ~Pty() { closeMaster(); }
  const std::string& path() const { return path_; }
  // Hangs the slave up, as unplugging a USB adapter does.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    // A test may close the master before the destructor does; -1 makes the second call do nothing,
    // so a descriptor number reused meanwhile is not closed.
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

struct Call {
  unsigned long request;
  int bits;  // what the argument pointed to; -1 for none
  bool operator==(const Call&) const = default;
};

// Found by gtest through the argument's namespace, so a failed comparison prints request names
// instead of raw bytes.
void PrintTo(const Call& c, std::ostream* os) {
  const char* name = c.request == TIOCSBRK   ? "TIOCSBRK"
                     : c.request == TIOCCBRK ? "TIOCCBRK"
                     : c.request == TIOCMBIS ? "TIOCMBIS"
                     : c.request == TIOCMBIC ? "TIOCMBIC"
                                             : "other";
  *os << name << "(" << c.bits << ")";
}

class SerialKeyLineTest : public ::testing::Test {
 protected:
  // Records every call; the calls numbered in `failures` fail with their errno.
  SerialKeyLine::Ioctl recorder() {
    return [this](int, unsigned long request, int* arg) {
      // Logged before the lookup, so failing calls are recorded too and the numbers in `failures`
      // start at 1.
      calls.push_back({request, arg ? *arg : -1});
      auto it = failures.find(calls.size());
      if (it != failures.end()) {
        errno = it->second;
        return -1;
      }
      return 0;
    };
  }
  // With kNotice a refusal at open gives a line that is not working, plus a notice, instead of an
  // exception. An empty Ioctl selects the kernel's call.
  std::unique_ptr<SerialKeyLine> open(SerialKeying keying,
                                      bool realIoctl = false,
                                      bool inverted = false) {
    return std::make_unique<SerialKeyLine>(
        openSerialPort(pty.path()), keying, pty.path(), notices,
        realIoctl ? SerialKeyLine::Ioctl{} : recorder(),
        SerialKeyLine::RefusalAtOpen::kNotice, inverted);
  }
  // Each notice ends in a newline, so newlines count notices.
  int noticeLines() const {
    const std::string text = notices.text();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  // These members outlive a line opened in a test body, whose destructor can still call the
  // recorder.
  Pty pty;
  cwsuite::NoticeLog notices;
  std::vector<Call> calls;
  std::map<std::size_t, int> failures;
};

// The two values differ only in bit 6 (0x40), the one that keys.
constexpr std::uint16_t kUp = 0x03;
constexpr std::uint16_t kDown = 0x43;

TEST_F(SerialKeyLineTest, BitSixBecomesTheBreakState) {
  auto line = open(SerialKeying::kBreak);
  EXPECT_TRUE(calls.empty())
      << "the line is left as found until the first element";
  line->writeLineControl(kDown);
  line->writeLineControl(kUp);
  line->writeLineControl(kDown);
  line->writeLineControl(kDown | 0x80);  // other bits do not matter
  line->writeLineControl(0xBF);          // everything but bit 6: key up
  line->writeLineControl(kUp);
  // Six writes make four calls: 0xC3 repeats key down, the final 0x03 repeats key up, and a repeat
  // makes no call. The line is still open here, so its release is not in the list.
  const std::vector<Call> expected = {
      {TIOCSBRK, -1}, {TIOCCBRK, -1}, {TIOCSBRK, -1}, {TIOCCBRK, -1}};
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(line->working());
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SerialKeyLineTest, ModemLineGoesUpAtOpenAndLeavesTheOtherLineAlone) {
  struct Case {
    const char* name;
    SerialKeying keying;
    int bit;
  };
  const Case cases[] = {{"dtr", SerialKeying::kDtr, TIOCM_DTR},
                        {"rts", SerialKeying::kRts, TIOCM_RTS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    {
      auto line = open(c.keying);
      line->writeLineControl(kDown);
      line->writeLineControl(kUp);
      // Already up, so this write makes no call.
      line->writeLineControl(kUp);
    }
    // The last key up is the release at destruction, made whatever the state.
    const std::vector<Call> expected = {{TIOCMBIC, c.bit},
                                        {TIOCMBIS, c.bit},
                                        {TIOCMBIC, c.bit},
                                        {TIOCMBIC, c.bit}};
    // TIOCMBIS and TIOCMBIC change only the bits passed to them, so one bit in each call means the
    // other modem line keeps its state.
    EXPECT_EQ(calls, expected);
  }
}

TEST_F(SerialKeyLineTest, DestroyingTheLineReleasesItEvenWhenDown) {
  {
    auto line = open(SerialKeying::kBreak);
    line->writeLineControl(kDown);
  }
  EXPECT_EQ(calls, (std::vector<Call>{{TIOCSBRK, -1}, {TIOCCBRK, -1}}));
}

TEST_F(SerialKeyLineTest, InterruptedCallIsRetried) {
  // Only call 1 fails; the same request goes through as call 2, and the interruption counts
  // neither as a refusal nor as a failure.
  failures[1] = EINTR;
  auto line = open(SerialKeying::kBreak);
  line->writeLineControl(kDown);
  EXPECT_EQ(calls, (std::vector<Call>{{TIOCSBRK, -1}, {TIOCSBRK, -1}}));
  EXPECT_TRUE(line->working());
  EXPECT_EQ(notices.text(), "");
}

// A port the user named is keyed up at open whatever its keying; a refusal
// then is an error naming it, with nothing left open for the signal path.
TEST_F(SerialKeyLineTest, NamedLineRefusingItsKeyUpAtOpenIsAnError) {
  const struct {
    SerialKeying keying;
    // The request that means key up for this keying, expected as the first call.
    unsigned long request;
    const char* says;
  } cases[] = {{SerialKeying::kBreak, TIOCCBRK, "cannot send a break"},
               {SerialKeying::kDtr, TIOCMBIC, "cannot set DTR"},
               {SerialKeying::kRts, TIOCMBIC, "cannot set RTS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Also drops what the previous pass's line recorded at its destruction, and restarts the
    // numbering that `failures` relies on.
    calls.clear();
    failures = {{1, ENOTTY}};
    try {
      SerialKeyLine line(openSerialPort(pty.path()), c.keying, pty.path(),
                         notices, recorder(),
                         SerialKeyLine::RefusalAtOpen::kThrow);
      ADD_FAILURE() << "opened";
    } catch (const DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << e.what();
    }
    // A single call: after the refusal no release is tried.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request, c.request);
    EXPECT_FALSE(releaseKeyLineFromSignal());
    EXPECT_EQ(portHolder(pty.path()), "") << "the descriptor is closed";
    // Accepted, the line opens keyed up and working.
    calls.clear();
    // Needed because the numbering starts again at 1: with the entry kept, the second open would
    // be refused too.
    failures.clear();
    SerialKeyLine line(openSerialPort(pty.path()), c.keying, pty.path(),
                       notices, recorder(),
                       SerialKeyLine::RefusalAtOpen::kThrow);
    EXPECT_TRUE(line.working());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].request, c.request);
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(SerialKeyLineTest, RefusedOrFailedLineIsReportedOnceAndThenLeftAlone) {
  struct Case {
    const char* name;
    SerialKeying keying;
    std::size_t failingCall;
    int error;
    const char* says;
  };
  // The call number depends on what open does. Break keying makes no call there, so call 3 is the
  // third write, a key down. RTS uses call 1 at open, so call 2 is the first key down. For DTR,
  // open, down and up take calls 1 to 3, and call 4 is the second key down.
  const Case cases[] = {
      {"adapter refuses the break", SerialKeying::kBreak, 1, ENOTTY,
       "cannot send a break"},
      {"adapter refuses DTR at open", SerialKeying::kDtr, 1, EINVAL,
       "cannot set DTR"},
      {"unplugged mid-run (EIO)", SerialKeying::kBreak, 3, EIO,
       "stopped working"},
      {"unplugged mid-run (ENODEV)", SerialKeying::kRts, 2, ENODEV,
       "stopped working"},
      {"unplugged mid-run (ENXIO)", SerialKeying::kDtr, 4, ENXIO,
       "stopped working"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    notices.clear();
    failures = {{c.failingCall, c.error}};
    {
      auto line = open(c.keying);
      // Writing goes on past the failing call in every case, so a line that kept trying would show
      // up as extra calls or notices.
      for (int i = 0; i < 6; ++i)
        line->writeLineControl(i % 2 == 0 ? kDown : kUp);
      EXPECT_FALSE(line->working());
    }
    EXPECT_EQ(calls.size(), c.failingCall)
        << "no call after the failure, none at release";
    EXPECT_EQ(noticeLines(), 1) << notices.text();
    EXPECT_NE(notices.text().find(pty.path()), std::string::npos)
        << notices.text();
    EXPECT_NE(notices.text().find(c.says), std::string::npos) << notices.text();
  }
}

TEST(LineControlTest, FramingBitsAsAUartHoldsThem) {
  struct Case {
    const char* name;
    unsigned int cflag;
    std::uint16_t expected;
  };
  // The low two bits hold the data bits less 5: 8 gives 0x03, 7 gives 0x02, 5 gives 0. A second
  // stop bit adds 0x04, parity 0x08, even parity 0x10 and stick parity 0x20, so 7E2 comes to 0x1E.
  // In the last row PARENB is not set, so the other parity flags add nothing.
  const Case cases[] = {
      {"8N1", CS8 | CREAD, 0x03},
      {"7E2", CS7 | PARENB | CSTOPB, 0x02 | 0x04 | 0x08 | 0x10},
      {"5O1", CS5 | PARENB | PARODD, 0x08},
      {"6 mark parity", CS6 | PARENB | PARODD | CMSPAR, 0x01 | 0x08 | 0x20},
      {"stick bit without parity", CS8 | CMSPAR | PARODD, 0x03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lineControlFromCflag(c.cflag), c.expected);
  }
}

// A pty keeps 8 data bits and no parity whatever is set; its stop bits follow.
TEST_F(SerialKeyLineTest, LineControlIsReadFromThePortWithBreakClear) {
  // A second descriptor on the port, opened before the line takes it.
  const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  auto line = open(SerialKeying::kBreak);
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  // Cleared explicitly so that the first reading does not depend on the pty's initial settings.
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
  EXPECT_EQ(line->readLineControl(), 0x03);
  t.c_cflag |= CSTOPB;
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
  // The same line object gave 0x03 before the stop bit was set, so the port is read at each call,
  // not once at open. 0x03 with the stop bit's 0x04 is 0x07, and bit 6 on top makes the on value
  // 0x47.
  const KeyLineValues values = initKeyingLine(*line);
  EXPECT_EQ(values.savedLineControl, 0x07);
  EXPECT_EQ(values.lineOnValue, 0x47);
  ::close(fd);
}

// The kernel's pty: the break requests succeed (and do nothing), the modem
// requests are refused with ENOTTY, and a hung-up pty fails with EIO.
TEST_F(SerialKeyLineTest, RealBreakOnAPtyWorksUntilItIsHungUp) {
  auto line = open(SerialKeying::kBreak, /*realIoctl=*/true);
  line->writeLineControl(kDown);
  line->writeLineControl(kUp);
  EXPECT_TRUE(line->working());
  EXPECT_EQ(notices.text(), "");
  pty.closeMaster();
  // The first request after the hang-up is the one that finds the port gone.
  line->writeLineControl(kDown);
  EXPECT_FALSE(line->working());
  // Must add no second notice.
  line->writeLineControl(kUp);
  EXPECT_EQ(noticeLines(), 1);
  EXPECT_NE(notices.text().find("stopped working (Input/output error)"),
            std::string::npos)
      << notices.text();
}

TEST_F(SerialKeyLineTest, RealModemLineOnAPtyIsRefusedOnceAtOpen) {
  // The refusal comes during open(), which still returns an object; the writes below are then
  // ignored without a further notice.
  auto line = open(SerialKeying::kDtr, /*realIoctl=*/true);
  EXPECT_FALSE(line->working());
  line->writeLineControl(kDown);
  line->writeLineControl(kUp);
  EXPECT_EQ(noticeLines(), 1);
  EXPECT_NE(notices.text().find("cannot set DTR"), std::string::npos)
      << notices.text();
}

TEST_F(SerialKeyLineTest, InvertedLineKeysLowAndIsLeftHigh) {
  const int dtr = TIOCM_DTR;
  const struct {
    SerialKeying keying;
    std::vector<Call> expected;
  } cases[] = {
      // High at open, low for the mark, high again, and high when released.
      {SerialKeying::kBreak,
       {{TIOCSBRK, -1}, {TIOCCBRK, -1}, {TIOCSBRK, -1}, {TIOCCBRK, -1},
        {TIOCSBRK, -1}}},
      {SerialKeying::kDtr,
       {{TIOCMBIS, dtr}, {TIOCMBIC, dtr}, {TIOCMBIS, dtr}, {TIOCMBIC, dtr},
        {TIOCMBIS, dtr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.keying));
    calls.clear();
    {
      // Inverted break keying makes a call at open, unlike the plain kind, which leaves the line
      // as found: high is now the resting state and has to be set. The scope ends with the key
      // down, so the fifth call is the release.
      auto line = open(c.keying, false, /*inverted=*/true);
      line->writeLineControl(kDown);
      line->writeLineControl(kUp);
      line->writeLineControl(kDown);
    }
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(SerialKeyLineTest, SignalReleasePutsKeyAndPttLinesUp) {
  Pty second;
  auto key = open(SerialKeying::kBreak, /*realIoctl=*/true);
  auto ptt = std::make_unique<SerialKeyLine>(openSerialPort(second.path()),
                                             SerialKeying::kBreak,
                                             second.path(), notices);
  key->writeLineControl(kDown);
  ptt->writeLineControl(kDown);
  // The result is true while at least one working line is open: here with both, then with the key
  // line alone, and false once both are gone. Releasing does not forget a line, so the second call
  // finds the key line again.
  EXPECT_TRUE(releaseKeyLineFromSignal());
  ptt.reset();
  // With the PTT line gone the key line is still released.
  EXPECT_TRUE(releaseKeyLineFromSignal());
  key.reset();
  EXPECT_FALSE(releaseKeyLineFromSignal());
}

TEST_F(SerialKeyLineTest, SignalReleaseActsOnTheOpenLineOnly) {
  EXPECT_FALSE(releaseKeyLineFromSignal());
  {
    auto line = open(SerialKeying::kBreak, /*realIoctl=*/true);
    line->writeLineControl(kDown);
    // EDOM is a math error that the ioctl would not set, so any change to errno shows.
    errno = EDOM;
    EXPECT_TRUE(releaseKeyLineFromSignal());
    EXPECT_EQ(errno, EDOM) << "a signal handler must not change errno";
  }
  EXPECT_FALSE(releaseKeyLineFromSignal())
      << "the descriptor is closed and may be reused";
  {
    // A pty refuses RTS at open, so this object is alive but not working, and the signal path must
    // treat it as if no line were open.
    auto refused = open(SerialKeying::kRts, /*realIoctl=*/true);
    EXPECT_FALSE(releaseKeyLineFromSignal())
        << "a line given up is not touched again";
  }
}

}  // namespace
}  // namespace cwsuite
