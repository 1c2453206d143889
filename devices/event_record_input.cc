#include "devices/event_record_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/system/errors.h"
#include "devices/descriptor_wait.h"

namespace cwsuite {
namespace {

constexpr const char* kInputGroupHint =
    "; members of the group 'input' may read input devices "
    "(sudo adduser $USER input, then log in again)";

std::string openFailure(const std::string& path, int error) {
  std::string message = "cannot open " + path + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) message += kInputGroupHint;
  return message;
}

}  // namespace

std::string findInputDevice(const std::string& name) {
  DIR* dir = opendir("/dev/input");
  if (dir == nullptr) throw DeviceError("no input device named '" + name + "': no /dev/input");
  std::vector<std::string> paths;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "event", 5) == 0) paths.push_back(std::string("/dev/input/") + entry->d_name);
  }
  closedir(dir);
  std::sort(paths.begin(), paths.end());
  std::string found;
  bool denied = false;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      denied = denied || errno == EACCES || errno == EPERM;
      continue;
    }
    std::array<char, 256> buffer{};
    const int n = ioctl(fd, EVIOCGNAME(buffer.size() - 1), buffer.data());
    close(fd);
    if (n <= 0) continue;
    const std::string reported(buffer.data());
    if (reported == name) return path;
    found += (found.empty() ? "" : ", ") + ("'" + reported + "'");
  }
  std::string message = "no input device named '" + name + "'";
  if (!found.empty()) message += " (found " + found + ")";
  if (denied) message += kInputGroupHint;
  throw DeviceError(message);
}

EventRecordInput::EventRecordInput(const std::string& target, KeyCodeMap map, Clock& clock)
    : path_(target.find('/') == std::string::npos ? findInputDevice(target) : target),
      decoder_(map),
      clock_(clock) {
  fd_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw DeviceError(openFailure(path_, errno));
  struct stat st {};
  fstat(fd_, &st);
  if (S_ISCHR(st.st_mode)) {
    int clockId = CLOCK_MONOTONIC;
    if (ioctl(fd_, EVIOCSCLOCKID, &clockId) != 0) {
      close(fd_);
      throw DeviceError(path_ + " is no input device");
    }
    kind_ = Kind::kDevice;
  } else if (S_ISFIFO(st.st_mode)) {
    kind_ = Kind::kFifo;
  } else if (S_ISREG(st.st_mode)) {
    kind_ = Kind::kFile;
  } else {
    close(fd_);
    throw DeviceError(path_ + " is no input device, FIFO or file of input events");
  }
  opened_ = clock_.now();
}

EventRecordInput::~EventRecordInput() {
  if (fd_ >= 0) close(fd_);
}

ContactEvent EventRecordInput::placed(ContactEvent event) {
  if (kind_ == Kind::kFile) {
    if (!replayStarted_) {
      replayStarted_ = true;
      replayOffset_ = opened_.time_since_epoch() - event.at.time_since_epoch();
    }
    event.at += replayOffset_;
    return event;
  }
  const TimePoint now = clock_.now();
  if (event.at > now || now - event.at > std::chrono::seconds(1)) event.at = now;
  return event;
}

bool EventRecordInput::readSome() {
  std::array<char, 64 * EventRecordDecoder::kRecordSize> buffer{};
  const ssize_t n = read(fd_, buffer.data(), buffer.size());
  if (n > 0) {
    for (const ContactEvent& e : decoder_.feed({buffer.data(), static_cast<std::size_t>(n)})) {
      queue_.push_back(placed(e));
    }
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n == 0) {
    why_ = kind_ == Kind::kDevice ? path_ + " has ended" : "the input of " + path_ + " has ended";
  } else if (errno == ENODEV) {
    why_ = path_ + " has gone (unplugged?)";
  } else {
    why_ = "cannot read " + path_ + ": " + std::strerror(errno);
  }
  return false;
}

ContactRead EventRecordInput::next(TimePoint deadline) {
  while (true) {
    if (!queue_.empty()) {
      const ContactEvent event = queue_.front();
      if (kind_ == Kind::kFile && event.at > clock_.now()) {
        // A replay: the event is given out at its time.
        if (deadline < event.at) {
          clock_.sleepUntil(deadline);
          return {};
        }
        clock_.sleepUntil(event.at);
      }
      queue_.pop_front();
      return {ContactRead::Kind::kEvent, event, {}};
    }
    if (ended_) return {ContactRead::Kind::kGone, {}, why_};
    if (kind_ == Kind::kFile) {
      if (!readSome()) ended_ = true;
      continue;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = waitForDescriptors({fds, wakeFd_ >= 0 ? 2U : 1U}, deadline, clock_);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 || (ready > 0 && fds[0].revents == 0)) return {};
    if (ready < 0) {
      why_ = "cannot wait for " + path_ + ": " + std::strerror(errno);
      ended_ = true;
    } else if (!readSome()) {
      ended_ = true;
    }
  }
}

}  // namespace cwsuite
