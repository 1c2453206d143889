// Where the network's device command may move the key line: decided from
// the resolved path and the device's numbers, with nothing opened. Real
// devices of this machine; a real serial port only where one exists.
#include "devices/serial_port_policy.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace cwsuite {
namespace {

class SerialPortPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/serial-policy-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    pty_ = ::ttyname(slave_);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  int master_ = -1;
  int slave_ = -1;
  std::string pty_;
};

TEST_F(SerialPortPolicyTest, OnlyRealSerialPortsAreAccepted) {
  const std::string regular = path("passwd");
  {
    std::FILE* f = std::fopen(regular.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
  }
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string toTty = path("ttyUSB9");
  ASSERT_EQ(::symlink("/dev/tty", toTty.c_str()), 0);
  const std::string ptyNumber = pty_.substr(pty_.rfind('/') + 1);
  const struct {
    std::string path;
    std::string why;
  } refused[] = {
      {"/dev/tty", ""},  // the controlling terminal, or no port when none
      {"/dev/console", "not a serial port"},
      {"/dev/tty0", "not a serial port"},
      {"/dev/ptmx", "not a serial port"},
      {"/dev/null", "not a serial port"},
      {pty_, "not a serial port"},
      {"/dev/pts/../pts/" + ptyNumber, "not a serial port"},
      {toTty, ""},
      {regular, "not a serial port"},
      {fifo, "not a serial port"},
      {dir_, "not a serial port"},
      {path("missing"), "no such port"},
  };
  const SerialPortPolicy policy(false, {});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    if (!std::filesystem::exists(c.path) && c.why != "no such port") continue;
    const SerialPortPolicy::Verdict v = policy.check(c.path);
    EXPECT_FALSE(v.accepted);
    if (!c.why.empty()) {
      EXPECT_EQ(v.why, c.why);
    }
  }
  // The pty's path resolved through ".." is the pty.
  EXPECT_EQ(policy.check("/dev/pts/../pts/" + ptyNumber).resolved, pty_);
}

TEST_F(SerialPortPolicyTest, TheTerminalItRunsInIsRefusedEvenWhenListed) {
  // The pty as standard input: the terminal the program runs in.
  const int saved = ::dup(0);
  ASSERT_EQ(::dup2(slave_, 0), 0);
  const SerialPortPolicy policy(false, {pty_});
  const SerialPortPolicy::Verdict v = policy.check(pty_);
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_FALSE(v.accepted);
  EXPECT_EQ(v.why, "the terminal linesend runs in");
}

TEST_F(SerialPortPolicyTest, AListWidensItAndOffRefusesAll) {
  const std::string link = path("rig");
  ASSERT_EQ(::symlink(pty_.c_str(), link.c_str()), 0);
  // Listed by a link: the resolved path is what counts.
  const SerialPortPolicy listed(false, {link});
  const SerialPortPolicy::Verdict v = listed.check(pty_);
  EXPECT_TRUE(v.accepted) << v.why;
  EXPECT_EQ(v.resolved, pty_);
  struct stat info{};
  ASSERT_EQ(::stat(pty_.c_str(), &info), 0);
  EXPECT_EQ(v.device, info.st_rdev);
  // A listed path must still be a character device.
  const std::string fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SerialPortPolicy(false, {fifo}).check(fifo).accepted);
  const SerialPortPolicy off(true, {link});
  EXPECT_FALSE(off.check(pty_).accepted);
  EXPECT_EQ(off.check(pty_).why, "the device command is off");
}

TEST_F(SerialPortPolicyTest, ARealSerialPortIsAccepted) {
  // The first 8250 port, where the kernel has one with a device behind it.
  if (!std::filesystem::exists("/sys/dev/char/4:64/device") ||
      !std::filesystem::exists("/dev/ttyS0")) {
    GTEST_SKIP() << "no serial port on this machine";
  }
  const SerialPortPolicy::Verdict v = SerialPortPolicy(false, {}).check("/dev/ttyS0");
  EXPECT_TRUE(v.accepted) << v.why;
}

TEST_F(SerialPortPolicyTest, ADeviceTreeWithoutTheDeviceLinkRefuses) {
  // The same serial port, judged against a device tree that gives it no
  // hardware: refused, so the device link is what decides.
  const std::string sys = path("sys");
  std::filesystem::create_directories(sys + "/dev/char");
  if (!std::filesystem::exists("/dev/ttyS0")) GTEST_SKIP() << "no /dev/ttyS0";
  EXPECT_FALSE(SerialPortPolicy(false, {}, sys).check("/dev/ttyS0").accepted);
}

}  // namespace
}  // namespace cwsuite
