// The program's terminal: full-screen mirroring of the Screen model (or a
// plain stream of its text when standard output is not a terminal), or the
// keyer's line-oriented console; the key input either way; and the terminal
// put back as it was on every way out. One session per process, owned by
// main() and used only from the program's thread.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/console/screen.h"
#include "devices/signal_watch.h"
#include "platform/clock.h"
#include "platform/key_input.h"

namespace cwsuite {

bool stdinIsTerminal();
bool stdoutIsTerminal();

class CursesRenderer;
class TerminalKeyInput;

class TerminalSession {
 public:
  enum class Mode {
    kFullScreen,  // the practice programs: the Screen model drawn with curses
    kLines,       // the keyer: plain output that scrolls, raw key reads
  };

  // kFullScreen REQUIRES screen != nullptr; the session becomes its observer.
  // screen and clock must outlive this object; clock is the monotonic clock.
  // Throws cwsuite::DeviceError when the terminal is too small (nothing has been
  // written to it then) and std::system_error when it cannot be set up.
  TerminalSession(Mode mode, Screen* screen, Clock& clock);
  // Puts the terminal back: curses ended, the last screen printed below the
  // shell's earlier output, the key modes restored. Never throws.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  KeyInput& keys();
  // Bytes read from the terminal pass through `filter` before they are
  // decoded into keys (devices/terminal_paddle.h); empty for none.
  void setKeyFilter(std::function<std::string(std::string_view)> filter);
  // The keys' waits also watch `fd` (not owned), e.g. a network port: they
  // end with kReady while it can be read.
  void watchBesideKeys(int fd);
  void stopWatching(int fd);
  // The thread that waits on the keys has been made realtime (or not): its
  // waits are then timed by poll alone (TerminalKeyInput::setRealtime).
  void setRealtimeWaits(bool realtime);
  // Brings the terminal up to date; cheap when nothing changed. Throws
  // std::system_error when the plain stream cannot be written.
  void present();
  // A device's notice shown at once without touching the 80x25 screen (see
  // CursesRenderer::showNotice); on a terminal with nowhere else to put it,
  // on the bottom row for kBottomNoticeTime, the row then put back (from
  // the key input's wait, or the first present() after it). On a plain
  // stream it goes to standard error when that is a terminal. The caller
  // prints it again after the run.
  void showNotice(const std::string& text);
  static constexpr Nanos kBottomNoticeTime = std::chrono::seconds(4);
  // The terminal bell.
  void bell();
  // kFullScreen with standard output not a terminal: the text goes out as it
  // is written, without cursor moves or colours.
  bool plainStream() const { return mode_ == Mode::kFullScreen && !renderer_; }
  // Called in the program's thread after the process was stopped and
  // continued, once the screen is drawn again and the keys are raw again:
  // the program drops what the stop made late and sends on from now.
  void setContinueHook(std::function<void()> hook) {
    continueHook_ = std::move(hook);
  }
  // SIGTERM or SIGHUP when one asked the program to end, else 0.
  int terminateSignal() const;

 private:
  class Observer;
  // REQUIRES: `original` are the modes standard input had before the session.
  void makeKeysRaw(termios original);
  void restoreKeys() noexcept;
  // A stop and continue: the screen and key modes taken again.
  void resume();

  Mode mode_;
  Screen* screen_;
  Clock& clock_;
  std::optional<TimePoint> bottomNoticeUntil_;  // a notice on the bottom row
  bool utf8_ = false;
  SignalWatch watch_;
  std::unique_ptr<CursesRenderer> renderer_;
  std::unique_ptr<Observer> observer_;
  std::unique_ptr<TerminalKeyInput> keys_;
  std::optional<termios> savedKeyModes_;
  std::uint64_t drawnVersion_ = 0;
  bool drawnOnce_ = false;
  bool resized_ = false;
  std::function<void()> continueHook_;
};

}  // namespace cwsuite
