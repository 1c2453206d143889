/*
 * Turns level changes on a port's status lines into timed open and close events for another
 * thread. The waiting thread sleeps in the kernel, notes the time, reads the lines, compares them
 * with the last reading, queues what differs and puts a byte in a pipe. next() looks at the queue
 * first and waits on the pipe only when it is empty, so the byte is just a wake-up and carries no
 * data. The constructor takes a first reading before the thread starts; the destructor wakes the
 * thread until it reports its end, and closes the pipe after joining it.
 */
#include "devices/serial_contact_input.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/system/errors.h"
#include "devices/descriptor_wait.h"
#include "devices/serial_port.h"

namespace cwsuite {
namespace {

// The signal that wakes the waiting thread out of TIOCMIWAIT to stop it; its
// handler does nothing, so it ends nothing if it comes from elsewhere.
int wakeSignal() { return SIGRTMIN + 5; }
void ignoreWake(int) {}

constexpr int kAllLines = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI;

// A port's lines through its ioctls.
class PortStatusLines final : public StatusLines {
 public:
  PortStatusLines(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    struct sigaction action {};
    action.sa_handler = ignoreWake;  // no SA_RESTART: the wait returns EINTR
    sigemptyset(&action.sa_mask);
    sigaction(wakeSignal(), &action, nullptr);
  }
  ~PortStatusLines() override { close(fd_); }

  bool waitForChange(std::string& why) override {
    // The thread id is stored before the flag, so wake() never signals an unset id.
    waiter_ = pthread_self();
    waiting_ = true;
    // An interrupted wait counts as a possible change: the caller reads the lines again and queues
    // nothing if none differs.
    if (ioctl(fd_, TIOCMIWAIT, kAllLines) == 0 || errno == EINTR) return true;
    why = path_ + " has gone (" + std::strerror(errno) + ")";
    return false;
  }
  std::optional<int> read(std::string& why) override {
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) == 0) return bits;
    why = path_ + " has gone (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  void wake() override {
    // A signal that comes just before the thread enters its wait is lost;
    // the caller wakes again until the thread has seen it.
    if (waiting_) pthread_kill(waiter_, wakeSignal());
  }

 private:
  int fd_;
  std::string path_;
  std::atomic<bool> waiting_{false};
  std::atomic<pthread_t> waiter_{};
};

int bitOf(StatusLine line) {
  switch (line) {
    case StatusLine::kCts:
      return TIOCM_CTS;
    case StatusLine::kDsr:
      return TIOCM_DSR;
    case StatusLine::kDcd:
      return TIOCM_CD;
    case StatusLine::kRi:
      return TIOCM_RI;
    case StatusLine::kNone:
      break;
  }
  return 0;
}

std::unique_ptr<StatusLines> openPort(const std::string& path) {
  const int fd = openSerialPort(path);
  int supply = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &supply) != 0) {
    // Kept before close(), which can overwrite errno; no PortStatusLines owns the descriptor yet,
    // so it is closed here.
    const std::string why = std::strerror(errno);
    close(fd);
    throw DeviceError("cannot read the status lines of " + path + ": " + why);
  }
  return std::make_unique<PortStatusLines>(fd, path);
}

}  // namespace

SerialContactInput::SerialContactInput(const std::string& path, SerialLineMap lines, Clock& clock)
    : SerialContactInput(openPort(path), path, lines, clock) {}

SerialContactInput::SerialContactInput(std::unique_ptr<StatusLines> status, std::string name,
                                       SerialLineMap lines, Clock& clock)
    : status_(std::move(status)), name_(std::move(name)), lines_(lines), clock_(clock) {
  std::string why;
  const std::optional<int> bits = status_->read(why);
  if (!bits) throw DeviceError("cannot read the status lines of " + name_ + ": " + why);
  bits_ = *bits;
  std::array<int, 2> pipe{};
  // Non-blocking at both ends: next() can drain until the pipe is empty, and a full pipe cannot
  // stall the waiting thread.
  if (pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    throw DeviceError("cannot watch " + name_ + ": " + std::strerror(errno));
  }
  wakeRead_ = pipe[0];
  wakeWrite_ = pipe[1];
  // Contacts already closed at the start count from now.
  changed(0, bits_, clock_.now());
  thread_ = std::thread([this] { watch(); });
}

SerialContactInput::~SerialContactInput() {
  stopping_ = true;
  while (!finished_) {
    status_->wake();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  thread_.join();
  close(wakeRead_);
  close(wakeWrite_);
}

void SerialContactInput::changed(int before, int after, TimePoint at) {
  const std::pair<StatusLine, Contact> mapped[] = {
      {lines_.dit, Contact::kDit}, {lines_.dah, Contact::kDah}, {lines_.straight, Contact::kStraight}};
  std::lock_guard lock(mutex_);
  for (const auto& [line, contact] : mapped) {
    const int bit = bitOf(line);
    // With dit on CTS, before 0 and after TIOCM_CTS queue a closed dit, the reverse an open one;
    // an unmapped contact has bit 0 and is skipped.
    if (bit != 0 && (before & bit) != (after & bit)) queue_.push_back({contact, (after & bit) != 0, at});
  }
}

void SerialContactInput::fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  gone_ = true;
  why_ = why;
}

void SerialContactInput::watch() {
  while (!stopping_) {
    std::string why;
    bool failed = !status_->waitForChange(why);
    if (!failed && !stopping_) {
      // Taken before the read, so the time the read takes does not delay the stamp.
      const TimePoint at = clock_.now();
      if (const std::optional<int> bits = status_->read(why)) {
        changed(bits_, *bits, at);
        bits_ = *bits;
      } else {
        failed = true;
      }
    }
    if (failed) fail(why);
    const char wake = 1;
    // Written after the queue or gone_ is set, so next() finds the news once it has drained the
    // byte. A wait that ended without a change costs it one more look.
    [[maybe_unused]] const ssize_t n = write(wakeWrite_, &wake, 1);
    if (failed) break;
  }
  finished_ = true;
}

ContactRead SerialContactInput::next(TimePoint deadline) {
  while (true) {
    {
      std::lock_guard lock(mutex_);
      if (!queue_.empty()) {
        const ContactEvent event = queue_.front();
        queue_.pop_front();
        return {ContactRead::Kind::kEvent, event, {}};
      }
      // Reached only with the queue empty, so changes seen before the failure are still delivered.
      if (gone_) return {ContactRead::Kind::kGone, {}, why_};
    }
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {otherFd_, POLLIN, 0}};
    const int ready = waitForDescriptors({fds, otherFd_ >= 0 ? 2U : 1U}, deadline, clock_);
    if (ready < 0 && errno == EINTR) continue;
    // Past the deadline, or with only wakeOn()'s descriptor ready, the caller gets an empty
    // result.
    if (ready == 0 || (ready > 0 && fds[0].revents == 0)) return {};
    std::array<char, 64> drain{};
    while (read(wakeRead_, drain.data(), drain.size()) > 0) {
    }
  }
}

}  // namespace cwsuite
