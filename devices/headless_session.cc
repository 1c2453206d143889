#include "devices/headless_session.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <system_error>

#include "devices/standard_descriptors.h"
#include "devices/terminal_glyphs.h"

namespace cwsuite {

// No keys: a wait ends at its deadline on the render clock, a wait for a key
// finds the input ended. Signals are taken as the terminal's reader takes
// them.
class HeadlessSession::Keys final : public KeyInput {
 public:
  Keys(SignalWatch& watch, RenderClock& clock, HeadlessSession& session)
      : watch_(watch), clock_(clock), session_(session) {}

  InputEvent next(TimePoint deadline) override {
    session_.clockMoved(clock_.now());
    takeSignals();
    if (!queue_.empty()) {
      InputEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    if (deadline == TimePoint::max()) return {InputEvent::Kind::kEnd, {}};
    clock_.sleepUntil(deadline);
    return {};
  }
  int terminateSignal() const { return terminateSignal_; }

 private:
  void takeSignals() {
    // A rendered run waits thousands of times a second: looking at the
    // signal pipe on every 64th wait still answers Ctrl-C at once.
    if (++waits_ % 64 != 0) return;
    pollfd fd{watch_.fd(), POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0 || (fd.revents & POLLIN) == 0) return;
    for (int sig : watch_.drain()) {
      if (sig == SIGINT) {
        queue_.push_back({InputEvent::Kind::kBreak, {}});
      } else if (sig == SIGTERM || sig == SIGHUP) {
        terminateSignal_ = sig;
        queue_.push_back({InputEvent::Kind::kTerminate, {}});
      }
    }
  }

  SignalWatch& watch_;
  RenderClock& clock_;
  HeadlessSession& session_;
  std::deque<InputEvent> queue_;
  int terminateSignal_ = 0;
  unsigned waits_ = 0;
};

class HeadlessSession::Observer final : public ScreenObserver {
 public:
  Observer(bool utf8, HeadlessSession& session)
      : utf8_(utf8), session_(session) {}
  void textWritten(std::string_view text) override {
    session_.textWritten(plainStreamText(text, utf8_));
    for (char c : text) {
      if (static_cast<unsigned char>(c) > ' ') session_.letterEchoed();
    }
  }

 private:
  bool utf8_;
  HeadlessSession& session_;
};

namespace {

// A file read through a counter: every byte taken moves the bar.
class CountingStream final : public ByteStream {
 public:
  CountingStream(std::unique_ptr<ByteStream> inner, std::uintmax_t size,
                 HeadlessSession& session)
      : inner_(std::move(inner)), size_(size), session_(session) {}
  bool atEnd() override {
    const bool end = inner_->atEnd();
    if (end) session_.showProgress(100);
    return end;
  }
  unsigned char readByte() override {
    // The bar moves by whole percents: one division per percent read.
    if (size_ > 0 && ++read_ >= nextStep_) {
      const auto percent = static_cast<int>(read_ * 100 / size_);
      session_.showProgress(percent);
      nextStep_ = (static_cast<std::uintmax_t>(percent) + 1) * size_ / 100 + 1;
    }
    return inner_->readByte();
  }

 private:
  std::unique_ptr<ByteStream> inner_;
  std::uintmax_t size_;
  std::uintmax_t read_ = 0;
  std::uintmax_t nextStep_ = 0;
  HeadlessSession& session_;
};

class CountingFiles final : public FileSystem {
 public:
  CountingFiles(FileSystem& inner, HeadlessSession& session)
      : inner_(inner), session_(session) {}
  std::unique_ptr<ByteStream> openForReading(const std::string& path) override {
    auto stream = inner_.openForReading(path);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return std::make_unique<CountingStream>(std::move(stream), error ? 0 : size,
                                            session_);
  }

 private:
  FileSystem& inner_;
  HeadlessSession& session_;
};

}  // namespace

HeadlessSession::HeadlessSession(Screen& screen, RenderClock& clock)
    : screen_(screen), clock_(clock) {
  // Only the character type: number formatting must stay the C locale's.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // A standard output closed at start now writes to /dev/null: the text
  // would be lost without a word.
  if (standardDescriptorWasClosed(STDOUT_FILENO)) outputError_ = EBADF;
  keys_ = std::make_unique<Keys>(watch_, clock, *this);
  observer_ = std::make_unique<Observer>(utf8_, *this);
  screen_.setObserver(observer_.get());
}

HeadlessSession::~HeadlessSession() {
  screen_.setObserver(nullptr);
  std::fflush(stdout);
  if (progressShown_) std::fputs("\n", stderr);
}

KeyInput& HeadlessSession::keys() { return *keys_; }

void HeadlessSession::textWritten(const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() &&
      outputError_ == 0) {
    outputError_ = errno != 0 ? errno : EIO;
  }
}

void HeadlessSession::checkOutput() {
  if (outputError_ == 0 && std::ferror(stdout)) outputError_ = EIO;
  if (outputError_ != 0) {
    const int error = outputError_;
    outputError_ = 0;
    std::clearerr(stdout);
    throw std::system_error(error, std::generic_category(),
                            "cannot write the standard output");
  }
}

void HeadlessSession::present() {
  errno = 0;
  if (std::fflush(stdout) != 0 && outputError_ == 0) {
    outputError_ = errno != 0 ? errno : EIO;
  }
  checkOutput();
}

int HeadlessSession::terminateSignal() const { return keys_->terminateSignal(); }

std::unique_ptr<FileSystem> HeadlessSession::countingFiles(FileSystem& inner) {
  return std::make_unique<CountingFiles>(inner, *this);
}

// Five letters a group.
void HeadlessSession::countGroups(int groups) { lettersExpected_ = 5L * groups; }

void HeadlessSession::timeMinutes(double minutes) { minutes_ = minutes; }

void HeadlessSession::letterEchoed() {
  // The set-up's texts come before the clock first moves.
  if (lettersExpected_ <= 0 || clock_.now() == TimePoint{}) return;
  ++lettersEchoed_;
  showProgress(static_cast<int>(
      std::min(100L, lettersEchoed_ * 100 / lettersExpected_)));
}

void HeadlessSession::clockMoved(TimePoint now) {
  if (minutes_ <= 0) return;
  const double done =
      std::chrono::duration<double>(now.time_since_epoch()).count() /
      (minutes_ * 60);
  showProgress(static_cast<int>(std::min(1.0, done) * 100));
}

void HeadlessSession::showProgress(int percent) {
  if (percent == percent_ || isatty(STDERR_FILENO) != 1) return;
  percent_ = percent;
  progressShown_ = true;
  constexpr int kWidth = 40;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
               std::string(kWidth - filled, ' ').c_str(), percent);
  std::fflush(stderr);
}

}  // namespace cwsuite
