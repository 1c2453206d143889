#include "devices/terminal_key_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace cwsuite {

namespace {
// How close to a deadline a wait stops polling and sleeps out the rest.
constexpr Nanos kFinalStretch = std::chrono::microseconds(200);
// With exact deadlines, how long before one the timer wakes the wait for
// its final sleep: a wake from idle can come a few hundred microseconds
// late on a loaded machine, and the sleep after it is exact.
constexpr Nanos kExactLead = std::chrono::milliseconds(1);
}  // namespace

TerminalKeyInput::TerminalKeyInput(int fd, std::optional<KeyDecoder> decoder,
                                   SignalWatch& watch, Clock& clock)
    : fd_(fd), decoder_(std::move(decoder)), watch_(watch), clock_(clock) {
  timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
}

TerminalKeyInput::~TerminalKeyInput() {
  if (epollFd_ >= 0) ::close(epollFd_);
  if (timerFd_ >= 0) ::close(timerFd_);
}

void TerminalKeyInput::watch(int fd) {
  const int slot = watched_[0] < 0 ? 0 : 1;
  // The slot's earlier descriptor may be closed and its number taken again.
  forget(kWatched0 + slot);
  refused_[kWatched0 + slot] = -1;
  watched_[slot] = fd;
}

void TerminalKeyInput::unwatch(int fd) {
  for (int slot = 0; slot < 2; ++slot) {
    if (watched_[slot] != fd) continue;
    // Out of the set before the caller closes it.
    forget(kWatched0 + slot);
    refused_[kWatched0 + slot] = -1;
    watched_[slot] = -1;
  }
}

void TerminalKeyInput::forget(int slot) {
  if (registered_[slot] < 0) return;
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, registered_[slot], nullptr);
  registered_[slot] = -1;
}

bool TerminalKeyInput::syncEpoll(const pollfd (&fds)[kSlots]) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const int want = fds[slot].fd;
    if (want == registered_[slot]) continue;
    forget(slot);
    if (want < 0) continue;
    if (want == refused_[slot]) return false;
    epoll_event event{};
    event.events = EPOLLIN;  // level-triggered, as poll
    event.data.u32 = static_cast<std::uint32_t>(slot);
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, want, &event) != 0) {
      // A regular file or /dev/null (always ready to poll), or a descriptor
      // in two slots.
      refused_[slot] = want;
      return false;
    }
    registered_[slot] = want;
  }
  return true;
}

bool TerminalKeyInput::armTimer(TimePoint wake) {
  if (timerFd_ < 0) return false;
  // A time of zero would disarm the timer: a deadline that far back is due.
  const auto ns = std::max<Nanos::rep>(1, wake.time_since_epoch().count());
  itimerspec timer{};
  timer.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  timer.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  return ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &timer, nullptr) == 0;
}

InputEvent TerminalKeyInput::next(TimePoint deadline) {
  bool polled = false;
  for (;;) {
    if (!queue_.empty()) {
      InputEvent event = std::move(queue_.front());
      queue_.pop_front();
      return event;
    }
    // The end is told once; after it only a wait without a deadline is told
    // again, since nothing can come for it.
    if (ended_ && (!endTold_ || deadline == TimePoint::max())) {
      endTold_ = true;
      return InputEvent{InputEvent::Kind::kEnd, {}};
    }
    TimePoint now = clock_.now();
    if (alarmAt_ && now >= *alarmAt_) {
      alarmAt_.reset();
      std::function<void()> alarm = std::move(alarm_);
      alarm();
      now = clock_.now();
    }
    if (decoder_ && decoder_->waiting()) {
      push(decoder_->elapse(now - lastByte_));
      if (!queue_.empty()) continue;
    }
    // Even a deadline that has passed gets one look at what has arrived.
    if (polled && now >= deadline)
      return InputEvent{InputEvent::Kind::kTimeout, {}};

    TimePoint wake = deadline;
    if (alarmAt_) wake = std::min(wake, *alarmAt_);
    if (decoder_ && decoder_->waiting()) {
      wake = std::min(wake, lastByte_ + KeyDecoder::kEscapeTimeout);
    }
    const bool finalSleep = exactDeadlines_ || timerFd_ < 0;
    // The early wake for the final sleep: the timer's, or the realtime
    // poll's, lead; else poll's own slack.
    const Nanos stretch =
        (timerFd_ >= 0 || realtime_) ? kExactLead : kFinalStretch;
    if (finalSleep && polled && wake != TimePoint::max() &&
        wake - now <= stretch) {
      // The last stretch on the clock's absolute sleep, which is exact where
      // poll is not: the keyer's elements end on these deadlines.
      clock_.sleepUntil(wake);
      continue;
    }
    const TimePoint timerWake = exactDeadlines_ ? wake - kExactLead : wake;
    // A realtime thread's poll sleeps to the end of its timeout exactly, as
    // the timer does: the timeout is taken from now, so the wake is never
    // early, and the timer is left alone.
    const bool exactTimeout = realtime_ && wake != TimePoint::max();
    const bool timed = !exactTimeout && wake != TimePoint::max() &&
                       armTimer(timerWake);
    timespec timeout{};
    timespec* timeoutPtr = nullptr;
    if (exactTimeout) {
      const auto ns =
          std::max<Nanos::rep>(0, (timerWake - clock_.now()).count());
      timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      timeoutPtr = &timeout;
    } else if (!timed && wake != TimePoint::max()) {
      // The kernel lets poll overrun its timeout by about 0.5 % of it (the
      // slack of a non-realtime task), so it is asked to wake a little early.
      const Nanos remaining = wake - now;
      const auto ns = std::max<Nanos::rep>(
          0, (remaining - remaining / 100 - kFinalStretch / 2).count());
      timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
      timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
      timeoutPtr = &timeout;
    }
    // Once the input has ended only the signals (the timer and the watched
    // descriptor) are watched: a negative descriptor is skipped by poll.
    pollfd fds[kSlots] = {{watch_.fd(), POLLIN, 0},
                          {timed ? timerFd_ : -1, POLLIN, 0},
                          {ended_ ? -1 : fd_, POLLIN, 0},
                          {watched_[0], POLLIN, 0},
                          {watched_[1], POLLIN, 0}};
    int ready;
    if (epollFd_ >= 0 && syncEpoll(fds)) {
      epoll_event events[kSlots];
      ready = epoll_pwait2(epollFd_, events, kSlots, timeoutPtr, nullptr);
      if (ready < 0 && errno == ENOSYS) {
        // A kernel before 5.11: poll from now on.
        ::close(epollFd_);
        epollFd_ = -1;
        for (int& r : registered_) r = -1;
        continue;
      }
      for (int i = 0; i < ready; ++i) {
        // The epoll events are poll's bits.
        fds[events[i].data.u32].revents =
            static_cast<short>(events[i].events & 0xffff);
      }
    } else {
      ready = ppoll(fds, kSlots, timeoutPtr, nullptr);
    }
    polled = true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(),
                              "poll on standard input");
    }
    // An expired timer needs no read: it is set afresh (which clears it)
    // before it is polled again.
    if (fds[0].revents & POLLIN) takeSignals();
    if (!ended_ && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      readInput();
    }
    // Keys and signals first; the watched source when nothing else came.
    // A hand key that has gone reads at its end: POLLHUP counts as ready.
    if (queue_.empty() && ((watched_[0] >= 0 && (fds[3].revents & (POLLIN | POLLHUP))) ||
                           (watched_[1] >= 0 && (fds[4].revents & (POLLIN | POLLHUP))))) {
      return InputEvent{InputEvent::Kind::kReady, {}};
    }
  }
}

void TerminalKeyInput::takeSignals() {
  for (int sig : watch_.drain()) {
    if (sig == SIGINT) {
      queue_.push_back(InputEvent{InputEvent::Kind::kBreak, {}});
    } else if (sig == SIGTERM || sig == SIGHUP) {
      terminateSignal_ = sig;
      queue_.push_back(InputEvent{InputEvent::Kind::kTerminate, {}});
    } else if (sig == SIGWINCH && onResize_) {
      onResize_();
    } else if (sig == SIGCONT && onContinue_) {
      onContinue_();
    }
  }
}

void TerminalKeyInput::readInput() {
  char buffer[256];
  ssize_t n;
  do {
    n = read(fd_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (decoder_ && (n == 0 || (n < 0 && errno == EIO))) {
    // A terminal never ends in raw mode: it hung up (a hung-up tty reads 0,
    // a pty without its master EIO). Its SIGHUP may come after this, and once
    // the input has ended no signal is taken: end the run as the hangup would.
    push(decoder_->elapse(KeyDecoder::kEscapeTimeout));
    terminateSignal_ = SIGHUP;
    queue_.push_back(InputEvent{InputEvent::Kind::kTerminate, {}});
    ended_ = true;
    return;
  }
  if (n <= 0) {
    // End of the redirected input, or the terminal is gone (EIO): what the
    // decoder still holds is delivered, then the input has ended.
    if (decoder_) push(decoder_->elapse(KeyDecoder::kEscapeTimeout));
    ended_ = true;
    return;
  }
  lastByte_ = clock_.now();
  takeBytes(buffer, static_cast<std::size_t>(n));
}

void TerminalKeyInput::takeBytes(const char* bytes, std::size_t n) {
  if (decoder_) {
    if (filter_) {
      push(decoder_->feed(filter_(std::string_view(bytes, n))));
    } else {
      push(decoder_->feed(std::string_view(bytes, n)));
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    const bool lineFeedAfterReturn = c == '\n' && afterCarriageReturn_;
    afterCarriageReturn_ = c == '\r';
    if (lineFeedAfterReturn) continue;  // "\r\n" is one Enter
    const PcKey key = (c == '\n' || c == '\r') ? PcKey("\r") : PcKey(1, c);
    queue_.push_back(InputEvent{InputEvent::Kind::kKey, key});
  }
}

void TerminalKeyInput::push(std::vector<InputEvent> events) {
  for (auto& e : events) queue_.push_back(std::move(e));
}

}  // namespace cwsuite
