#include "devices/serial_key_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"

namespace core {
namespace {

// The line the signal path releases, packed into one word so that a handler
// never sees the descriptor of one line with the action of another:
// (fd + 1) << 8 | keying; 0 when no line is open.
std::atomic<std::int64_t> gReleaseSlot{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

std::int64_t packSlot(int fd, SerialKeying keying) {
  return (static_cast<std::int64_t>(fd) + 1) << 8 |
         static_cast<std::int64_t>(keying);
}

int modemBit(SerialKeying keying) {
  return keying == SerialKeying::kDtr ? TIOCM_DTR : TIOCM_RTS;
}

// The request that puts the line down (on) or up (off).
unsigned long requestFor(SerialKeying keying, bool down) {
  if (keying == SerialKeying::kBreak) return down ? TIOCSBRK : TIOCCBRK;
  return down ? TIOCMBIS : TIOCMBIC;
}

const char* lineName(SerialKeying keying) {
  switch (keying) {
    case SerialKeying::kBreak:
      return "send a break";
    case SerialKeying::kDtr:
      return "set DTR";
    case SerialKeying::kRts:
      return "set RTS";
  }
  return "key the line";
}

std::string reason(int error) { return std::generic_category().message(error); }

void unregister(int fd, SerialKeying keying) {
  std::int64_t mine = packSlot(fd, keying);
  gReleaseSlot.compare_exchange_strong(mine, 0);
}

}  // namespace

SerialKeyLine::SerialKeyLine(int fd, SerialKeying keying, std::string path,
                             NoticeSink& notices, Ioctl ioctl,
                             RefusalAtOpen refusal)
    : fd_(fd),
      keying_(keying),
      path_(std::move(path)),
      notices_(notices),
      ioctl_(std::move(ioctl)) {
  if (!ioctl_) {
    ioctl_ = [](int f, unsigned long request, int* arg) {
      return ::ioctl(f, request, arg);
    };
  }
  gReleaseSlot.store(packSlot(fd_, keying_));
  // Opening a port raises DTR and RTS; the keyed one goes to key up at once.
  // The break state of the default port is left as found until the first
  // element; a port the user named is put to key up now, so one that cannot
  // key is refused before the run.
  const bool report = refusal == RefusalAtOpen::kNotice;
  if (keying_ == SerialKeying::kBreak && report) return;
  if (!setKeyDown(false, report) && !report) {
    ::close(fd_);
    throw DeviceError(failure_);
  }
}

SerialKeyLine::~SerialKeyLine() {
  if (working_) {
    try {
      setKeyDown(false);
    } catch (...) {  // a notice that could not be written; the line is released
    }
  }
  unregister(fd_, keying_);
  // Others may hold the tty open still: its exclusive mode ends with us.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

std::uint16_t lineControlFromCflag(unsigned int cflag) {
  std::uint16_t value = 0;
  switch (cflag & CSIZE) {
    case CS5:
      value = 0;
      break;
    case CS6:
      value = 1;
      break;
    case CS7:
      value = 2;
      break;
    default:
      value = 3;
      break;
  }
  if (cflag & CSTOPB) value |= 0x04;
  if (cflag & PARENB) {
    value |= 0x08;
    if (!(cflag & PARODD)) value |= 0x10;
    if (cflag & CMSPAR) value |= 0x20;
  }
  return value;
}

std::uint16_t SerialKeyLine::readLineControl() {
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return kPlainLineControl;
  return lineControlFromCflag(t.c_cflag);
}

void SerialKeyLine::writeLineControl(std::uint16_t value) {
  const bool down = (value & kBreakBit) != 0;
  if (!working_ || (stateKnown_ && down == keyDown_)) return;
  setKeyDown(down);
}

bool SerialKeyLine::setKeyDown(bool down, bool report) {
  int bits = modemBit(keying_);
  int result;
  do {
    result = ioctl_(fd_, requestFor(keying_, down),
                    keying_ == SerialKeying::kBreak ? nullptr : &bits);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    giveUp(errno, report);
    return false;
  }
  stateKnown_ = true;
  keyDown_ = down;
  return true;
}

void SerialKeyLine::giveUp(int error, bool report) {
  working_ = false;
  unregister(fd_, keying_);
  if (error == EIO || error == ENODEV || error == ENXIO) {
    failure_ = "key line " + path_ + ": the port stopped working (" +
               reason(error) + "), perhaps unplugged";
  } else {
    failure_ = "key line " + path_ + ": the port cannot " + lineName(keying_) +
               " (" + reason(error) + ")";
  }
  if (report) notices_.notice(failure_ + "; going on without the key line");
}

bool releaseKeyLineFromSignal() noexcept {
  const std::int64_t slot = gReleaseSlot.load();
  if (slot == 0) return false;
  const int fd = static_cast<int>((slot >> 8) - 1);
  const auto keying = static_cast<SerialKeying>(slot & 0xFF);
  const int savedErrno = errno;
  int bits = modemBit(keying);
  int result;
  do {
    result = keying == SerialKeying::kBreak ? ::ioctl(fd, TIOCCBRK)
                                            : ::ioctl(fd, TIOCMBIC, &bits);
  } while (result < 0 && errno == EINTR);
  ::ioctl(fd, TIOCNXCL);
  errno = savedErrno;
  return result == 0;
}

}  // namespace core
