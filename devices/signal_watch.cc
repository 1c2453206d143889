#include "devices/signal_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "devices/serial_key_line.h"
#include "devices/trace_key_line.h"

namespace cwsuite {
namespace {

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};
constexpr int kStops[] = {SIGTSTP, SIGTTIN, SIGTTOU};
// Every other catchable signal whose default action ends the process: the
// crashes and the rest. Each puts the key line up and the terminal back, then
// ends the process as the signal would have.
constexpr int kCrashes[] = {
    SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,  SIGQUIT,
    SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

std::atomic<int> gWriteFd{-1};
std::atomic<bool> gWatchLives{false};
struct sigaction gPrevious[sizeof kWatched / sizeof kWatched[0]];
struct sigaction gPreviousCrash[sizeof kCrashes / sizeof kCrashes[0]];
struct sigaction gPreviousStop[sizeof kStops / sizeof kStops[0]];

// The crash restore: filled by the program's thread before `gRestoreArmed`
// is set, read only by a crash handler after it saw the flag.
std::atomic<bool> gRestoreArmed{false};
termios gRestoreModes{};
int gRestoreModesFd = -1;
int gRestoreOutFd = -1;
char gRestoreBytes[255];
std::size_t gRestoreLength = 0;
// The raw modes a continue puts back; filled before `gContinueArmed` is set.
std::atomic<bool> gContinueArmed{false};
termios gContinueModes{};
int gContinueModesFd = -1;
std::atomic<bool> gKeyingHeld{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void writeAll(int fd, const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void onSignal(int sig) {
  const int saved = errno;
  const int fd = gWriteFd.load();
  if (fd >= 0) {
    const auto byte = static_cast<unsigned char>(sig);
    // Non-blocking: when the pipe is full the reader is far behind anyway.
    [[maybe_unused]] ssize_t n = write(fd, &byte, 1);
  }
  errno = saved;
}

// A stop: the line up and the terminal back before the process stops, and
// the terminal taken again when it continues in the foreground. Runs with
// the other stop signals blocked.
void onStop(int) {
  const int saved = errno;
  gKeyingHeld = true;
  releaseKeyLineFromSignal();
  closeTraceFromSignal();
  if (gRestoreArmed.load()) {
    if (gRestoreModesFd >= 0)
      tcsetattr(gRestoreModesFd, TCSANOW, &gRestoreModes);
    writeAll(gRestoreOutFd, gRestoreBytes, gRestoreLength);
  }
  raise(SIGSTOP);
  // Continued. In the background the terminal is left to the shell; a read
  // there stops the process again (SIGTTIN), and the next continue retakes it.
  if (gContinueArmed.load() && tcgetpgrp(gContinueModesFd) == getpgrp())
    tcsetattr(gContinueModesFd, TCSANOW, &gContinueModes);
  errno = saved;
}

void onCrash(int sig) {
  // The line first: a transmitter must not stay keyed whatever follows.
  releaseKeyLineFromSignal();
  closeTraceFromSignal();
  if (gRestoreArmed.exchange(false)) {
    if (gRestoreModesFd >= 0)
      tcsetattr(gRestoreModesFd, TCSANOW, &gRestoreModes);
    writeAll(gRestoreOutFd, gRestoreBytes, gRestoreLength);
  }
  // SA_RESETHAND has put the default action back: the signal, raised again,
  // ends the process as it would have without us (core dump included).
  raise(sig);
}

void makePipeEndOptions(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

SignalWatch::SignalWatch() {
  if (gWatchLives.exchange(true))
    throw std::logic_error("a signal watch is already installed");
  int fds[2];
  if (pipe(fds) != 0) {
    gWatchLives = false;
    throw std::system_error(errno, std::generic_category(), "signal pipe");
  }
  readFd_ = fds[0];
  writeFd_ = fds[1];
  makePipeEndOptions(readFd_);
  makePipeEndOptions(writeFd_);
  gWriteFd = writeFd_;

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    sigaction(kWatched[i], nullptr, &gPrevious[i]);
    // An ending signal the caller chose to ignore (nohup's SIGHUP, SIGINT
    // for a job started with &) stays ignored.
    const bool ends = kWatched[i] == SIGINT || kWatched[i] == SIGTERM ||
                      kWatched[i] == SIGHUP;
    if (ends && gPrevious[i].sa_handler == SIG_IGN) continue;
    sigaction(kWatched[i], &action, nullptr);
  }
  struct sigaction stop {};
  stop.sa_handler = onStop;
  sigemptyset(&stop.sa_mask);
  for (const int sig : kStops) sigaddset(&stop.sa_mask, sig);
  stop.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStops); ++i) {
    sigaction(kStops[i], nullptr, &gPreviousStop[i]);
    if (gPreviousStop[i].sa_handler == SIG_IGN) continue;
    sigaction(kStops[i], &stop, nullptr);
  }
  struct sigaction crash {};
  crash.sa_handler = onCrash;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kCrashes); ++i) {
    sigaction(kCrashes[i], nullptr, &gPreviousCrash[i]);
    // A signal the caller chose to ignore (nohup, a SIGPIPE left ignored)
    // stays ignored: a failed write then reports itself.
    if (gPreviousCrash[i].sa_handler == SIG_IGN) continue;
    sigaction(kCrashes[i], &crash, nullptr);
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < std::size(kWatched); ++i) {
    sigaction(kWatched[i], &gPrevious[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kCrashes); ++i) {
    sigaction(kCrashes[i], &gPreviousCrash[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kStops); ++i) {
    sigaction(kStops[i], &gPreviousStop[i], nullptr);
  }
  gContinueArmed = false;
  gKeyingHeld = false;
  gWriteFd = -1;
  close(readFd_);
  close(writeFd_);
  gWatchLives = false;
}

std::vector<int> SignalWatch::drain() {
  std::vector<int> signals;
  unsigned char buffer[64];
  for (;;) {
    const ssize_t n = read(readFd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    signals.insert(signals.end(), buffer, buffer + n);
  }
  return signals;
}

void SignalWatch::setCrashRestore(int modesFd, const termios& modes, int outFd,
                                  std::string_view bytes) {
  gRestoreArmed = false;
  gRestoreModes = modes;
  gRestoreModesFd = modesFd;
  gRestoreOutFd = outFd;
  gRestoreLength = std::min(bytes.size(), sizeof gRestoreBytes);
  std::memcpy(gRestoreBytes, bytes.data(), gRestoreLength);
  gRestoreArmed = true;
}

void SignalWatch::clearCrashRestore() { gRestoreArmed = false; }

void SignalWatch::setContinueModes(int fd, const termios& modes) {
  gContinueArmed = false;
  if (fd < 0) return;
  gContinueModes = modes;
  gContinueModesFd = fd;
  gContinueArmed = true;
}

bool SignalWatch::keyingHeld() { return gKeyingHeld.load(); }

void SignalWatch::endKeyingHold() { gKeyingHeld = false; }

}  // namespace cwsuite
