// The PulseAudio output where there is no server: it is refused at once,
// the message naming the output as the user gave it, and no server is
// started in its place. (Playing through a real server is the soundchain
// test's, with a private server.)
#include "devices/paced_sink.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/system/errors.h"
#include "core/system/notice_sink.h"
#include "devices/monotonic_clock.h"

namespace {

// Points the client at a socket in an empty folder of its own, and puts the
// environment back afterwards.
class PulseSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/cwsuite-pulse.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH"}) {
      if (const char* value = getenv(name)) saved_.push_back({name, value});
    }
    setenv("PULSE_SERVER", ("unix:" + dir_ + "/native").c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_RUNTIME_PATH");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }

  cwsuite::MonotonicClock clock;
  cwsuite::NoticeLog notices;
  std::string dir_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(PulseSinkTest, NoServerIsRefusedNamingTheOutput) {
  struct Case {
    const char* sink;
    const char* named;
  };
  for (const Case& c : {Case{"", "sound device pulse: "},
                        Case{"speakers", "sound device pulse:speakers: "}}) {
    SCOPED_TRACE(c.sink);
    try {
      auto sink = cwsuite::openPulseSink(c.sink, clock, clock.now(), notices);
      ADD_FAILURE() << "opened without a server";
    } catch (const cwsuite::DeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos)
          << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("cannot open the sound device ", 0),
                0u)
          << e.what();
    }
    // No server was started on that socket.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/native"));
  }
  EXPECT_EQ(notices.text(), "");
}

}  // namespace
