#include "devices/monotonic_clock.h"
#include "devices/terminal_key_input.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace cwsuite {
namespace {

using std::chrono::milliseconds;

// Standard input replaced by a pipe the test writes to.
class TerminalKeyInputTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a constructor.
  TerminalKeyInputTest() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
  ~TerminalKeyInputTest() override {
    close(readFd_);
    if (writeFd_ >= 0) close(writeFd_);
  }
  void send(std::string_view bytes) {
    ASSERT_EQ(write(writeFd_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // With the only write end closed, the reader gets the bytes still in the pipe and then end of
  // file. The -1 keeps the destructor from closing the descriptor a second time.
  void endInput() {
    close(writeFd_);
    writeFd_ = -1;
  }
  TimePoint soon() { return clock_.now() + milliseconds(200); }

  MonotonicClock clock_;
  // Must be alive before a test raises a signal, or the default action would end the whole test
  // process.
  SignalWatch watch_;
  int readFd_ = -1;
  int writeFd_ = -1;
};

TEST_F(TerminalKeyInputTest, RedirectedInputIsBytesWithLineEndsAsEnter) {
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  // Covers all three line ends: \r\n after a, \n after b and a lone \r after c.
  send("a\r\nb\nc\r\x1b[A");
  endInput();
  std::string got;
  for (;;) {
    const InputEvent e = input.next(soon());
    // A timeout leaves the loop too, so missing input fails the check instead of looping forever.
    if (e.kind != InputEvent::Kind::kKey) {
      EXPECT_EQ(e.kind, InputEvent::Kind::kEnd);
      break;
    }
    got += e.key;
  }
  // One Enter per line end; an escape sequence stays plain bytes.
  EXPECT_EQ(got, "a\rb\rc\r\x1b[A");
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kEnd);
}

TEST_F(TerminalKeyInputTest, DeadlineWithNothingArrivedIsATimeout) {
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  EXPECT_EQ(input.next(clock_.now()).kind, InputEvent::Kind::kTimeout);
  send("k");
  // A deadline already passed still takes in what has arrived.
  const InputEvent e = input.next(clock_.now() - milliseconds(1));
  EXPECT_EQ(e.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(e.key, "k");
}

TEST_F(TerminalKeyInputTest,
       TerminalBytesAreDecodedAndLoneEscapeComesAfterItsTimeout) {
  TerminalKeyInput input(readFd_, KeyDecoder(), watch_, clock_);
  const TimePoint sent = clock_.now();
  send("\x1b[B\x1b");
  InputEvent e = input.next(soon());
  EXPECT_EQ(e.key, scanKey(scan::kDown));
  // The Escape is held back while it may still start a sequence: a wait
  // ending before its timeout (counted from no earlier than the send) gets
  // nothing. A thread held up past that point may be given it at once.
  const TimePoint deadline = clock_.now() + milliseconds(2);
  e = input.next(deadline);
  if (deadline < sent + KeyDecoder::kEscapeTimeout) {
    EXPECT_EQ(e.kind, InputEvent::Kind::kTimeout);
  }
  // ...and delivered once nothing has followed it.
  if (e.kind == InputEvent::Kind::kTimeout) e = input.next(soon());
  EXPECT_EQ(e.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(e.key, "\x1b");
  send("\x03");
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kBreak);
}

TEST_F(TerminalKeyInputTest, SignalsBecomeBreakTerminateAndResize) {
  TerminalKeyInput input(readFd_, KeyDecoder(), watch_, clock_);
  int resizes = 0;
  input.setResizeHandler([&] { ++resizes; });
  // raise() returns only after the handler has run, so the signal is already noted when next()
  // starts.
  raise(SIGINT);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kBreak);
  raise(SIGWINCH);
  // A resize calls the handler from within the wait but yields no event, so the wait runs on to
  // its deadline.
  EXPECT_EQ(input.next(clock_.now() + milliseconds(20)).kind,
            InputEvent::Kind::kTimeout);
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(input.terminateSignal(), 0);
  raise(SIGHUP);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kTerminate);
  EXPECT_EQ(input.terminateSignal(), SIGHUP);
  raise(SIGTERM);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kTerminate);
  // A later signal replaces the earlier one, here SIGHUP.
  EXPECT_EQ(input.terminateSignal(), SIGTERM);
}

TEST_F(TerminalKeyInputTest, SignalsAreStillTakenAfterTheInputEnded) {
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  endInput();
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kEnd);
  // A wait without a deadline can never get a key.
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kEnd);
  // A timed wait (a sound playing out) waits, and a signal still ends it.
  const TimePoint deadline = clock_.now() + milliseconds(30);
  EXPECT_EQ(input.next(deadline).kind, InputEvent::Kind::kTimeout);
  // Shows that the closed pipe did not cut the timed wait short.
  EXPECT_GE(clock_.now(), deadline);
  raise(SIGTERM);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kTerminate);
  raise(SIGINT);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kBreak);
}

// The four ways a wait is timed: the timer or, on a realtime thread, poll's
// own timeout; to the deadline, or a moment before it and then the clock's
// sleep (exact deadlines). Each ends no earlier than its deadline, and a key
// or a signal ends it at once. The realtime way is also right on a thread
// that is not realtime, only later by poll's slack.
TEST_F(TerminalKeyInputTest, EveryWayOfTimingAWaitEndsAtItsDeadlineOrAtAKey) {
  struct Way {
    bool realtime;
    bool exact;
  };
  for (const Way way : {Way{false, false}, Way{false, true}, Way{true, false},
                        Way{true, true}}) {
    SCOPED_TRACE(testing::Message() << "realtime " << way.realtime << " exact "
                                    << way.exact);
    TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
    input.setRealtime(way.realtime);
    input.setExactDeadlines(way.exact);
    // Longer than the exact deadlines' lead, and shorter.
    for (const Nanos wait : {Nanos(milliseconds(25)), Nanos(std::chrono::microseconds(300))}) {
      const TimePoint deadline = clock_.now() + wait;
      EXPECT_EQ(input.next(deadline).kind, InputEvent::Kind::kTimeout);
      EXPECT_GE(clock_.now(), deadline);
    }
    const TimePoint far = clock_.now() + std::chrono::seconds(30);
    send("k");
    const InputEvent key = input.next(far);
    EXPECT_EQ(key.kind, InputEvent::Kind::kKey);
    EXPECT_EQ(key.key, "k");
    raise(SIGINT);
    EXPECT_EQ(input.next(far).kind, InputEvent::Kind::kBreak);
    EXPECT_LT(clock_.now(), far);
  }
}

// A regular file cannot be waited on as a pipe is: its bytes still come,
// then its end, and the signals still end a wait.
TEST_F(TerminalKeyInputTest, ARegularFileAsInputIsReadToItsEnd) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_GE(std::fputs("ab\n", file), 0);
  ASSERT_EQ(std::fflush(file), 0);
  std::rewind(file);
  TerminalKeyInput input(fileno(file), std::nullopt, watch_, clock_);
  std::string got;
  for (InputEvent e = input.next(soon()); e.kind == InputEvent::Kind::kKey;
       e = input.next(soon()))
    got += e.key;
  EXPECT_EQ(got, "ab\r");
  const TimePoint deadline = clock_.now() + milliseconds(20);
  EXPECT_EQ(input.next(deadline).kind, InputEvent::Kind::kTimeout);
  EXPECT_GE(clock_.now(), deadline);
  raise(SIGINT);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kBreak);
  std::fclose(file);
}

// A hand key that went and came back under the same descriptor number (the
// old one closed, the new one opened) is waited on again.
TEST_F(TerminalKeyInputTest, ADescriptorNumberTakenAgainIsWatchedAgain) {
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  int first[2];
  ASSERT_EQ(pipe(first), 0);
  input.watch(first[0]);
  EXPECT_EQ(input.next(clock_.now() + milliseconds(5)).kind,
            InputEvent::Kind::kTimeout);
  input.unwatch(first[0]);
  const int number = first[0];
  close(first[0]);
  close(first[1]);
  int second[2];
  ASSERT_EQ(pipe(second), 0);
  ASSERT_EQ(second[0], number);  // the lowest free number is taken again
  input.watch(second[0]);
  ASSERT_EQ(write(second[1], "p", 1), 1);
  EXPECT_EQ(input.next(clock_.now() + std::chrono::seconds(30)).kind,
            InputEvent::Kind::kReady);
  // Gone without a wait in between, and back: the same.
  input.unwatch(second[0]);
  close(second[0]);
  close(second[1]);
  ASSERT_EQ(pipe(second), 0);
  ASSERT_EQ(second[0], number);
  input.watch(second[0]);
  ASSERT_EQ(write(second[1], "p", 1), 1);
  EXPECT_EQ(input.next(clock_.now() + std::chrono::seconds(30)).kind,
            InputEvent::Kind::kReady);
  close(second[0]);
  close(second[1]);
}

TEST(SignalWatchTest, OnlyOneWatchAtATime) {
  SignalWatch first;
  EXPECT_THROW(SignalWatch second, std::logic_error);
}

TEST(SignalWatchTest, HandlersAreRemovedWithTheWatch) {
  struct sigaction before {};
  // With a null new action, sigaction only reads the current handler.
  sigaction(SIGTERM, nullptr, &before);
  {
    SignalWatch watch;
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A crash writes the restore bytes and still ends the process by its signal.
TEST(SignalWatchTest, CrashWritesTheRestoreBytesAndReRaises) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    SignalWatch watch;
    termios modes{};
    SignalWatch::setCrashRestore(-1, modes, fds[1], "restored");
    abort();
  }
  // The parent's copy of the write end must go, or the read loop below would never see end of
  // file.
  close(fds[1]);
  std::string got;
  char buffer[64];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
    got.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(got, "restored");
  // The child has to die by the signal; a plain exit would not satisfy this.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

TEST_F(TerminalKeyInputTest, AWatchedDescriptorWakesTheWaitAfterTheKeys) {
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  input.watch(other[0]);
  // Nothing ready: the wait lasts to its deadline.
  EXPECT_EQ(input.next(clock_.now() + milliseconds(20)).kind,
            InputEvent::Kind::kTimeout);
  ASSERT_EQ(write(other[1], "d", 1), 1);
  send("k");
  // A key that waits comes first; then the watched source, as long as it
  // can be read, and at once, however far the deadline.
  const InputEvent key = input.next(TimePoint::max());
  EXPECT_EQ(key.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(key.key, "k");
  const TimePoint before = clock_.now();
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kReady);
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kReady);
  EXPECT_LT(clock_.now() - before, milliseconds(50));
  char byte;
  ASSERT_EQ(read(other[0], &byte, 1), 1);
  EXPECT_EQ(input.next(clock_.now() + milliseconds(20)).kind,
            InputEvent::Kind::kTimeout);
  // After the end of the input it is still watched.
  endInput();
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kEnd);
  ASSERT_EQ(write(other[1], "d", 1), 1);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kReady);
  close(other[0]);
  close(other[1]);
}

TEST_F(TerminalKeyInputTest, TwoWatchedDescriptorsEachWakeTheWaitUntilUnwatched) {
  int socketLike[2], paddle[2];
  ASSERT_EQ(pipe(socketLike), 0);
  ASSERT_EQ(pipe(paddle), 0);
  TerminalKeyInput input(readFd_, std::nullopt, watch_, clock_);
  input.watch(socketLike[0]);
  input.watch(paddle[0]);
  // The second one alone wakes it.
  ASSERT_EQ(write(paddle[1], "p", 1), 1);
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kReady);
  // Its writer gone (an unplugged device reads at its end): still ready
  // until it is no longer watched.
  char byte;
  ASSERT_EQ(read(paddle[0], &byte, 1), 1);
  close(paddle[1]);
  EXPECT_EQ(input.next(soon()).kind, InputEvent::Kind::kReady);
  input.unwatch(paddle[0]);
  EXPECT_EQ(input.next(clock_.now() + milliseconds(20)).kind, InputEvent::Kind::kTimeout);
  // The first one still wakes it.
  ASSERT_EQ(write(socketLike[1], "d", 1), 1);
  EXPECT_EQ(input.next(TimePoint::max()).kind, InputEvent::Kind::kReady);
  close(paddle[0]);
  close(socketLike[0]);
  close(socketLike[1]);
}

}  // namespace
}  // namespace cwsuite
