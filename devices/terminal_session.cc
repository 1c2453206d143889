#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/system/errors.h"
#include "devices/terminal_session.h"
#include "devices/terminal_glyphs.h"
#include "devices/terminal_key_input.h"
#include "devices/terminal_keys.h"
#include "devices/curses_renderer.h"

namespace cwsuite {

bool stdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// The screen's observer: the plain stream's writer, and the bell.
class TerminalSession::Observer final : public ScreenObserver {
 public:
  Observer(TerminalSession& session) : session_(session) {}

  void textWritten(std::string_view text) override {
    if (!session_.plainStream()) return;
    const std::string out = plainStreamText(text, session_.utf8_);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  void bell() override { session_.bell(); }

 private:
  TerminalSession& session_;
};

TerminalSession::TerminalSession(Mode mode, Screen* screen, Clock& clock)
    : mode_(mode), screen_(screen), clock_(clock) {
  if (mode == Mode::kFullScreen && screen == nullptr) {
    throw std::invalid_argument(
        "a full-screen terminal session needs a screen");
  }
  // Only the character type: number formatting must stay the C locale's.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // The modes to come back to are taken before curses changes any.
  std::optional<termios> inputModes;
  if (stdinIsTerminal()) {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) {
      throw std::system_error(errno, std::generic_category(),
                              "terminal modes of standard input");
    }
    inputModes = modes;
  }
  std::optional<termios> outputModes;
  if (stdoutIsTerminal()) {
    termios modes{};
    if (tcgetattr(STDOUT_FILENO, &modes) == 0) outputModes = modes;
  }
  if (mode == Mode::kFullScreen && stdoutIsTerminal()) {
    renderer_ = std::make_unique<CursesRenderer>(nullptr, stdout, stdin, utf8_);
  }
  if (screen_ != nullptr) {
    observer_ = std::make_unique<Observer>(*this);
    screen_->setObserver(observer_.get());
  }

  std::optional<KeyDecoder> decoder;
  if (inputModes) {
    std::vector<KeySequence> sequences;
    if (renderer_) {
      sequences = currentTerminfoKeys();
    } else if (const char* term = std::getenv("TERM");
               term != nullptr && *term != '\0') {
      try {
        sequences = terminfoKeysFor(term);
      } catch (const DeviceError&) {
        // An unknown type still has the common sequences.
      }
    }
    decoder.emplace(std::move(sequences));
    makeKeysRaw(*inputModes);
  }
  keys_ = std::make_unique<TerminalKeyInput>(STDIN_FILENO, std::move(decoder),
                                             watch_, clock);
  // The keyer keys its line on the deadlines of its waits.
  keys_->setExactDeadlines(mode == Mode::kLines);
  keys_->setResizeHandler([this] {
    resized_ = true;
    present();
  });
  keys_->setContinueHandler([this] { resume(); });

  // What a crash must put back, prepared now: a crash handler may not ask.
  const std::string bytes =
      renderer_ ? renderer_->restoreBytes() : std::string();
  if (savedKeyModes_) {
    SignalWatch::setCrashRestore(STDIN_FILENO, *savedKeyModes_, STDOUT_FILENO,
                                 bytes);
  } else if (outputModes) {
    SignalWatch::setCrashRestore(STDOUT_FILENO, *outputModes, STDOUT_FILENO,
                                 bytes);
  }
}

TerminalSession::~TerminalSession() {
  if (renderer_) renderer_->finish(screen_);
  std::fflush(stdout);
  restoreKeys();
  if (screen_ != nullptr) screen_->setObserver(nullptr);
  SignalWatch::clearCrashRestore();
  SignalWatch::setContinueModes(-1, termios{});
}

void TerminalSession::makeKeysRaw(termios modes) {
  savedKeyModes_ = modes;
  // Keys one at a time, unechoed; Ctrl-C, Ctrl-Z and Ctrl-S arrive as bytes.
  // Output processing stays on, so "\n" still starts a new line.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  int rc;
  do {
    rc = tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "raw mode for standard input");
  }
  SignalWatch::setContinueModes(STDIN_FILENO, modes);
}

void TerminalSession::resume() {
  if (renderer_) {
    renderer_->resume();
    resized_ = true;  // a full redraw at the size the terminal has now
    present();
  }
  // Curses put the shell's modes back on the way; the keys go raw again.
  if (savedKeyModes_) makeKeysRaw(*savedKeyModes_);
  if (continueHook_) continueHook_();
  SignalWatch::endKeyingHold();
}

void TerminalSession::restoreKeys() noexcept {
  if (!savedKeyModes_) return;
  while (tcsetattr(STDIN_FILENO, TCSANOW, &*savedKeyModes_) != 0 &&
         errno == EINTR) {
  }
  savedKeyModes_.reset();
}

KeyInput& TerminalSession::keys() { return *keys_; }

void TerminalSession::watchBesideKeys(int fd) { keys_->watch(fd); }

void TerminalSession::stopWatching(int fd) { keys_->unwatch(fd); }

void TerminalSession::setRealtimeWaits(bool realtime) {
  keys_->setRealtime(realtime);
}

void TerminalSession::present() {
  if (!renderer_) {
    // A stream that cannot be written (a full disk, a closed reader with
    // SIGPIPE ignored) loses the text: the run ends with the reason.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      const int error = errno;
      std::clearerr(stdout);
      throw std::system_error(error, std::generic_category(),
                              "cannot write the standard output");
    }
    return;
  }
  if (resized_) renderer_->resize();
  bool noticeTakenDown = false;
  if (bottomNoticeUntil_ && clock_.now() >= *bottomNoticeUntil_) {
    renderer_->takeDownNotice();
    bottomNoticeUntil_.reset();
    noticeTakenDown = true;
  }
  if (resized_ || !drawnOnce_ || noticeTakenDown ||
      screen_->version() != drawnVersion_) {
    renderer_->draw(*screen_, resized_);
    drawnVersion_ = screen_->version();
    drawnOnce_ = true;
    resized_ = false;
  }
}

void TerminalSession::setKeyFilter(std::function<std::string(std::string_view)> filter) {
  keys_->setByteFilter(std::move(filter));
}

void TerminalSession::showNotice(const std::string& text) {
  if (renderer_) {
    if (renderer_->showNotice(text)) {
      bottomNoticeUntil_ = clock_.now() + kBottomNoticeTime;
      // Taken down on time even while the program waits for a key.
      keys_->setAlarm(*bottomNoticeUntil_, [this] { present(); });
    }
  } else if (isatty(STDERR_FILENO) == 1) {
    const std::string line = text + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  }
}

void TerminalSession::bell() {
  if (renderer_) {
    renderer_->beep();
  } else if (mode_ == Mode::kLines && stdoutIsTerminal()) {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  } else if (isatty(STDERR_FILENO) == 1) {
    // The plain stream gets no bell byte; the person at the terminal hears it.
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, "\a", 1);
  }
}

int TerminalSession::terminateSignal() const {
  return keys_->terminateSignal();
}

}  // namespace cwsuite
