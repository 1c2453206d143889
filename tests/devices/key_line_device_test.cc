/*
 * Opens key lines from a choice of kind, path and whether the user named the port, and checks
 * which line comes back, which error is thrown and which notices are logged. A pty's slave stands
 * in for a serial port: it is a tty and accepts a break but has no modem lines, so both success
 * and refusal can be tried without hardware. A regular file and a missing path give the other
 * failures. Named ports fail with a DeviceError, while a default port falls back to no line, with
 * a notice in some cases. The trace line is tested on a manual clock.
 */
#include "devices/key_line_device.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"
#include "devices/monotonic_clock.h"
#include "devices/trace_key_line.h"
#include "tests/support/manual_clock.h"

namespace cwsuite {
namespace {

using Kind = KeyLineChoice::Kind;

class KeyLineDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. The master stays open
    // for the whole test, since the slave is usable only while it is.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    char name[64];
    ASSERT_EQ(::ptsname_r(master_, name, sizeof name), 0);
    // The slave's path is opened by name, just as a real port's would be.
    ptyPath = name;
    std::ofstream(regularFile) << "not a port\n";
  }
  void TearDown() override {
    ::close(master_);
    ::unlink(regularFile.c_str());
  }
  // The message of the DeviceError that opening throws; empty if none.
  std::string openError(const KeyLineChoice& choice) {
    try {
      // The returned line is dropped at once, so a successful open does not hold the port
      // afterwards.
      openKeyingLine(choice, clock, notices);
    } catch (const DeviceError& e) {
      return e.what();
    }
    return "";
  }

  std::string ptyPath;
  // Unique per test and process: ctest may run the tests side by side.
  std::string regularFile =
      ::testing::TempDir() + "key_line_device_" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
      std::to_string(::getpid()) + ".txt";
  std::string missing = "/dev/no-such-serial-port";
  MonotonicClock clock;
  cwsuite::NoticeLog notices;

 private:
  int master_ = -1;
};

TEST_F(KeyLineDeviceTest, NoneIsALineThatIsNotThere) {
  auto line = openKeyingLine({Kind::kNone, "", true}, clock, notices);
  EXPECT_NE(dynamic_cast<NoKeyLine*>(line.get()), nullptr);
  // Even without a port the line reads back 0x03, the value the other tests write for key up; 0x43
  // is key down, as the trace test shows with "off" and "on".
  EXPECT_EQ(initKeyingLine(*line).savedLineControl, 0x03);
}

TEST_F(KeyLineDeviceTest, DefaultPortThatCannotBeUsedIsSilentlyNoLine) {
  for (const std::string& path : {missing, regularFile}) {
    SCOPED_TRACE(path);
    auto line =
        openKeyingLine({Kind::kBreak, path, /*named=*/false}, clock, notices);
    EXPECT_NE(dynamic_cast<NoKeyLine*>(line.get()), nullptr);
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(KeyLineDeviceTest, NamedPortThatCannotBeUsedIsAnErrorNamingIt) {
  // The reports are the same for all three kinds, because the port itself fails before its kind
  // matters.
  for (const Kind kind : {Kind::kBreak, Kind::kDtr, Kind::kRts}) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(openError({kind, missing, true}),
              "cannot open the key line " + missing + ": no such device");
    EXPECT_EQ(openError({kind, regularFile, true}),
              "cannot use " + regularFile +
                  " as a key line: not a serial port (not a tty)");
    const std::string dir = ::testing::TempDir();
    EXPECT_EQ(openError({kind, dir, true}),
              "cannot open the key line " + dir + ": Is a directory");
  }
  EXPECT_EQ(notices.text(), "");
}

TEST_F(KeyLineDeviceTest, NamedPortWithoutPermissionPointsToTheDialoutGroup) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root: every file can be opened, so permission "
                    "is never denied";
  }
  // Mode 0 shuts out even the file's owner, unless that is root. The teardown can still remove the
  // file, since that takes rights on the directory and not on the file.
  ASSERT_EQ(::chmod(regularFile.c_str(), 0), 0);
  const std::string message = openError({Kind::kBreak, regularFile, true});
  EXPECT_NE(message.find(regularFile + ": permission denied"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("dialout group"), std::string::npos) << message;
}

// The default port that is there but may not be opened: no line, and one
// notice naming the group to join; a missing one stays silent.
TEST_F(KeyLineDeviceTest, DefaultPortWithoutPermissionIsOneNoticeNamingTheGroup) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root: permission is never denied";
  }
  ASSERT_EQ(::chmod(regularFile.c_str(), 0), 0);
  auto line = openKeyingLine({Kind::kBreak, regularFile, /*named=*/false},
                             clock, notices);
  EXPECT_NE(dynamic_cast<NoKeyLine*>(line.get()), nullptr);
  // Both opens share one log, so the comparison below also shows that the missing port added
  // nothing.
  auto none = openKeyingLine({Kind::kBreak, missing, /*named=*/false}, clock,
                             notices);
  EXPECT_NE(dynamic_cast<NoKeyLine*>(none.get()), nullptr);
  EXPECT_EQ(notices.text(),
            "key line " + regularFile +
                ": permission denied; to key it, join the dialout group (sudo "
                "adduser $USER dialout, then log in again)\n");
}

TEST_F(KeyLineDeviceTest, NamedTtyKeysItsBreakAndIsReleasedForSignals) {
  auto line = openKeyingLine({Kind::kBreak, ptyPath, true}, clock, notices);
  auto* serial = dynamic_cast<SerialKeyLine*>(line.get());
  ASSERT_NE(serial, nullptr);
  line->writeLineControl(0x43);
  line->writeLineControl(0x03);
  EXPECT_TRUE(serial->working());
  // The signal path finds a line to release only while one is open: true here, and false once the
  // line has been destroyed.
  EXPECT_TRUE(releaseKeyLineFromSignal());
  line.reset();
  EXPECT_FALSE(releaseKeyLineFromSignal());
  EXPECT_EQ(notices.text(), "");
}

TEST_F(KeyLineDeviceTest, DefaultPortThatOpensIsUsed) {
  auto line =
      openKeyingLine({Kind::kBreak, ptyPath, /*named=*/false}, clock, notices);
  // Not being named matters only when the port fails; one that opens is used like any other.
  EXPECT_NE(dynamic_cast<SerialKeyLine*>(line.get()), nullptr);
}

// A pty has no modem lines: the key-up at open is refused. A port the user
// named is then an error before anything runs; otherwise one notice.
TEST_F(KeyLineDeviceTest, ModemLineRefusedAtOpenIsAnErrorWhenNamed) {
  // The text in brackets is the system's message for ENOTTY, which a pty gives when asked about
  // modem lines.
  const std::string refusal =
      "key line " + ptyPath +
      ": the port cannot set RTS (Inappropriate ioctl for device)";
  try {
    openKeyingLine({Kind::kRts, ptyPath, /*named=*/true}, clock, notices);
    ADD_FAILURE() << "a refused line was opened";
  } catch (const DeviceError& e) {
    EXPECT_EQ(e.what(), refusal);
  }
  EXPECT_EQ(notices.text(), "");
  EXPECT_FALSE(releaseKeyLineFromSignal())
      << "a refused line is not left for the signal path";

  // The refused attempt above must have let go of the port, or this open would find it locked and
  // report something else.
  auto line =
      openKeyingLine({Kind::kRts, ptyPath, /*named=*/false}, clock, notices);
  // Four more changes after the refusal must not add notices; the log still holds the single line
  // from the open.
  for (int i = 0; i < 4; ++i) line->writeLineControl(i % 2 == 0 ? 0x43 : 0x03);
  EXPECT_EQ(notices.text(), refusal + "; going on without the key line\n");
}

TEST_F(KeyLineDeviceTest, PttOnTheKeyPortSharesItsLockedDescriptor) {
  // This line stays open through the test and holds the lock on the port that the next open runs
  // into.
  auto key = openKeyingLine({Kind::kBreak, ptyPath, /*named=*/true}, clock,
                            notices);
  // A second open of the locked port would be "in use"; the PTT line is the
  // same port's modem line (a pty has none, so it is refused as such).
  EXPECT_NE(openError({Kind::kRts, ptyPath, true}).find("in use"),
            std::string::npos);
  try {
    // The open key line is passed in so that its port can be recognised. Failing on RTS, and not
    // with "in use", shows that the port was not opened a second time.
    openPttLine({Kind::kRts, ptyPath, true}, *key, clock, notices);
    ADD_FAILURE() << "a pty's RTS was taken";
  } catch (const DeviceError& e) {
    EXPECT_EQ(std::string(e.what()),
              "PTT line " + ptyPath +
                  ": the port cannot set RTS (Inappropriate ioctl for device)");
  }
  // The key line still keys its port.
  key->writeLineControl(0x43);
  key->writeLineControl(0x03);
  EXPECT_EQ(notices.text(), "");
  // A PTT port of its own is opened as a named key line.
  EXPECT_THROW(openPttLine({Kind::kDtr, missing, false}, *key, clock, notices),
               DeviceError);
}

TEST_F(KeyLineDeviceTest,
       TraceStampsEachChangeInMillisecondsOfTheClockItIsGiven) {
  const std::string path = regularFile + ".trace";
  // The start is 12,345,678 microseconds, written in the trace as 12345.678 milliseconds.
  ManualClock virtualClock(TimePoint(std::chrono::microseconds(12'345'678)));
  {
    // The inner scope destroys the line before the file is read, so everything it wrote is on disk
    // by then.
    auto line = openKeyingLine(parseKeyLineOption("trace:" + path),
                               virtualClock, notices);
    for (int i = 0; i < 4; ++i) {
      line->writeLineControl(i % 2 == 0 ? 0x43 : 0x03);
      // Each step adds 1.5 ms after the write, so the four stamps run 12345.678, 12347.178,
      // 12348.678 and 12350.178.
      virtualClock.advance(std::chrono::microseconds(1500));
    }
  }
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"12345.678 on", "12347.178 off",
                                             "12348.678 on", "12350.178 off"}));
  ::unlink(path.c_str());
}

}  // namespace
}  // namespace cwsuite
