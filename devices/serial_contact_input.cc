#include "devices/serial_contact_input.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/system/errors.h"
#include "devices/descriptor_wait.h"
#include "devices/serial_port.h"

namespace core {
namespace {

// The signal that wakes the waiting thread out of TIOCMIWAIT to stop it; its
// handler does nothing, so it ends nothing if it comes from elsewhere.
int wakeSignal() { return SIGRTMIN + 5; }
void ignoreWake(int) {}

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

}  // namespace

SerialContactInput::SerialContactInput(const std::string& path, SerialLineMap lines, Clock& clock)
    : path_(path), lines_(lines), clock_(clock) {
  fd_ = openSerialPort(path);
  int supply = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd_, TIOCMBIS, &supply) != 0 || ioctl(fd_, TIOCMGET, &bits_) != 0) {
    const std::string why = std::strerror(errno);
    close(fd_);
    throw DeviceError("cannot read the status lines of " + path + ": " + why);
  }
  std::array<int, 2> pipe{};
  if (pipe2(pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    close(fd_);
    throw DeviceError("cannot watch " + path + ": " + std::strerror(errno));
  }
  wakeRead_ = pipe[0];
  wakeWrite_ = pipe[1];
  struct sigaction action {};
  action.sa_handler = ignoreWake;  // no SA_RESTART: the wait returns EINTR
  sigemptyset(&action.sa_mask);
  sigaction(wakeSignal(), &action, nullptr);
  // Contacts already closed at the start count from now.
  changed(0, bits_, clock_.now());
  thread_ = std::thread([this] { watch(); });
}

SerialContactInput::~SerialContactInput() {
  stopping_ = true;
  // A signal that comes just before the thread enters its wait is lost: sent
  // again until the thread has seen it.
  while (!finished_) {
    pthread_kill(thread_.native_handle(), wakeSignal());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  thread_.join();
  close(fd_);
  close(wakeRead_);
  close(wakeWrite_);
}

void SerialContactInput::changed(int before, int after, TimePoint at) {
  const std::pair<StatusLine, Contact> mapped[] = {
      {lines_.dit, Contact::kDit}, {lines_.dah, Contact::kDah}, {lines_.straight, Contact::kStraight}};
  std::lock_guard lock(mutex_);
  for (const auto& [line, contact] : mapped) {
    const int bit = bitOf(line);
    if (bit != 0 && (before & bit) != (after & bit)) queue_.push_back({contact, (after & bit) != 0, at});
  }
}

void SerialContactInput::watch() {
  const int mask = TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI;
  while (!stopping_) {
    if (ioctl(fd_, TIOCMIWAIT, mask) != 0) {
      if (errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      gone_ = true;
      why_ = path_ + " has gone (" + std::strerror(errno) + ")";
    } else {
      int bits = 0;
      const TimePoint at = clock_.now();
      if (ioctl(fd_, TIOCMGET, &bits) != 0) {
        std::lock_guard lock(mutex_);
        gone_ = true;
        why_ = path_ + " has gone (" + std::strerror(errno) + ")";
      } else {
        changed(bits_, bits, at);
        bits_ = bits;
      }
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite_, &wake, 1);
    std::lock_guard lock(mutex_);
    if (gone_) break;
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
      if (gone_) return {ContactRead::Kind::kGone, {}, why_};
    }
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {otherFd_, POLLIN, 0}};
    const int ready = waitForDescriptors({fds, otherFd_ >= 0 ? 2U : 1U}, deadline, clock_);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 || (ready > 0 && fds[0].revents == 0)) return {};
    std::array<char, 64> drain{};
    while (read(wakeRead_, drain.data(), drain.size()) > 0) {
    }
  }
}

}  // namespace core
