/*
 * Drives a TraceKeyLine with line-control values and checks the text it leaves in a file, one line
 * of time and state per change of bit 6. Where exact text is expected the clock is moved by hand
 * from a start of 1000 s; the signal case runs on the real clock, because closeTraceFromSignal is
 * given no clock and takes the time itself. The file is read back while the line is still open, or
 * after its scope has ended where the release is what is tested.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "core/system/errors.h"
#include "devices/monotonic_clock.h"
#include "devices/trace_key_line.h"
#include "tests/support/manual_clock.h"

namespace cwsuite {
namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TraceKeyLineTest : public ::testing::Test {
 protected:
  // The test name and process id keep cases that run at the same time out of each other's file.
  std::string path =
      ::testing::TempDir() + "key_line_trace_" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
      std::to_string(::getpid()) + ".txt";
  void TearDown() override { ::unlink(path.c_str()); }
  ManualClock clock{TimePoint(std::chrono::seconds(1000))};
  cwsuite::NoticeLog notices;
};

TEST_F(TraceKeyLineTest, OneLinePerChangeInMillisecondsWithThreeDecimals) {
  TraceKeyLine line(path, clock, notices);
  line.writeLineControl(0x03);  // already off: no change, no line
  clock.advance(microseconds(1500));
  line.writeLineControl(0x43);
  // The clock now stands at 1000061.500999 ms, traced as .500. The 999 ns stay in the clock, so
  // the 7 us added below lead to .507999, traced as .507 where rounding would give .508.
  clock.advance(nanoseconds(60'000'999));  // below a microsecond is dropped
  line.writeLineControl(0x03);
  line.writeLineControl(0x83);  // bit 6 still clear
  clock.advance(microseconds(7));
  line.writeLineControl(0xFF);
  line.writeLineControl(0x40);
  // Each line is in the file as soon as it is written.
  EXPECT_EQ(readFile(path),
            "1000001.500 on\n"
            "1000061.500 off\n"
            "1000061.507 on\n");
  // Reads the idle value although 0x40 was written last: writes do not change what is read.
  EXPECT_EQ(line.readLineControl(), 0x03);
  EXPECT_EQ(notices.text(), "");
}

// The signal path writes the off line itself, with the monotonic time now in
// the same form, and only while the last line says "on".
TEST_F(TraceKeyLineTest, SignalPathClosesATraceLeftOn) {
  MonotonicClock realClock;
  TraceKeyLine line(path, realClock, notices);
  EXPECT_FALSE(closeTraceFromSignal()) << "nothing on yet";
  line.writeLineControl(0x43);
  EXPECT_TRUE(closeTraceFromSignal());
  EXPECT_FALSE(closeTraceFromSignal()) << "already closed";
  std::istringstream lines(readFile(path));
  std::string onTime, onWord, offTime, offWord, rest;
  lines >> onTime >> onWord >> offTime >> offWord;
  EXPECT_EQ(onWord, "on");
  EXPECT_EQ(offWord, "off");
  EXPECT_FALSE(lines >> rest);
  // The point and three decimals make 4 characters.
  ASSERT_EQ(offTime.size() - offTime.find('.'), 4u) << offTime;
  EXPECT_LE(std::stod(onTime), std::stod(offTime));
  // Less than a minute apart, which holds only if both paths use the same clock and unit.
  EXPECT_LT(std::stod(offTime) - std::stod(onTime), 60'000.0);
  line.writeLineControl(0x03);  // a line already off: nothing to close
  EXPECT_FALSE(closeTraceFromSignal());
  std::istringstream again(readFile(path));
  int count = 0;
  for (std::string l; std::getline(again, l);) ++count;
  EXPECT_EQ(count, 2) << "the off the signal path wrote is not written again";
}

TEST_F(TraceKeyLineTest, LineStillOnIsTracedOffWhenReleased) {
  {
    TraceKeyLine line(path, clock, notices);
    line.writeLineControl(0x43);
    clock.advance(microseconds(250));
  }
  EXPECT_EQ(readFile(path), "1000000.000 on\n1000000.250 off\n");
}

TEST_F(TraceKeyLineTest, ReopeningStartsAFreshFile) {
  { TraceKeyLine(path, clock, notices).writeLineControl(0x43); }
  { TraceKeyLine line(path, clock, notices); }
  // The first trace held an on and an off line, so an empty file shows that opening alone
  // truncates it.
  EXPECT_EQ(readFile(path), "");
}

TEST_F(TraceKeyLineTest, WriteFailureIsReportedOnceAndTracingStops) {
  // /dev/full opens normally and fails each write with ENOSPC, so the trouble starts at the first
  // change, not at open.
  TraceKeyLine line("/dev/full", clock, notices);
  for (int i = 0; i < 4; ++i) line.writeLineControl(i % 2 == 0 ? 0x43 : 0x03);
  EXPECT_EQ(notices.text(),
            "key line trace /dev/full: cannot write (No space left on device); "
            "the first 0 changes are kept, the rest is lost\n");
  EXPECT_TRUE(notices.lost());
}

TEST_F(TraceKeyLineTest, FileThatCannotBeCreatedIsAnErrorNamingIt) {
  const std::string bad = ::testing::TempDir() + "no_such_directory/trace.txt";
  try {
    TraceKeyLine line(bad, clock, notices);
    ADD_FAILURE() << "opened";
  } catch (const DeviceError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write the key line trace " + bad +
                                         ": No such file or directory");
  }
}

}  // namespace
}  // namespace cwsuite
