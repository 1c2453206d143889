// The terminal's signal watch: SIGINT, SIGTERM, SIGHUP and SIGWINCH are turned
// into bytes on a self-pipe that the key reader polls (SIGINT, SIGTERM and
// SIGHUP only when they were not ignored at start, as under nohup). Every other signal whose
// default ends the process (the crashes, SIGQUIT, SIGPIPE, SIGUSR1...) puts the
// key line up and the terminal back with async-signal-safe calls and re-raises,
// so the process still ends with that signal's status. SIGTSTP, SIGTTIN and
// SIGTTOU put the line up and the terminal back and stop the process; on
// continuing, the raw key modes return and SIGCONT reaches the pipe so the
// program redraws and sends on from a fresh timeline. One watch at a time,
// created and read by the program's thread; the handlers touch only atomics,
// the pipe and the restore data set up beforehand.
#pragma once

#include <termios.h>

#include <string_view>
#include <vector>

namespace cwsuite {

class SignalWatch {
 public:
  // Installs the handlers. Throws std::system_error when the pipe cannot be
  // made, std::logic_error when another watch lives.
  SignalWatch();
  // Puts the previous handlers back and closes the pipe.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a signal has arrived.
  int fd() const { return readFd_; }
  // The signals that arrived since the last call, in order.
  std::vector<int> drain();

  // What a crash handler does before it re-raises: set `modes` on `modesFd`
  // (when modesFd >= 0) and write `bytes` to `outFd`. At most 255 bytes are
  // kept. Call again to change it; clearCrashRestore() when restored.
  static void setCrashRestore(int modesFd, const termios& modes, int outFd,
                              std::string_view bytes);
  static void clearCrashRestore();
  // The modes a continued process puts back on `fd` (the raw key modes),
  // when it is in the foreground; -1 for none.
  static void setContinueModes(int fd, const termios& modes);

  // True from a stop (SIGTSTP, SIGTTIN, SIGTTOU) until the program has taken
  // the continue up and called endKeyingHold(): no key-down may be made
  // meanwhile. Any thread.
  static bool keyingHeld();
  static void endKeyingHold();

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

}  // namespace cwsuite
