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

namespace cwsuite {
namespace {

// The lines the signal path releases (the key line and a PTT line), each
// packed into one word so that a handler never sees the descriptor of one
// line with the action of another: (fd + 1) << 8 | inverted << 7 | keying;
// 0 for a free slot.
constexpr int kReleaseSlots = 2;
std::atomic<std::int64_t> gReleaseSlots[kReleaseSlots];
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
constexpr std::int64_t kInvertedFlag = 0x80;

std::int64_t packSlot(int fd, SerialKeying keying, bool inverted) {
  return (static_cast<std::int64_t>(fd) + 1) << 8 |
         (inverted ? kInvertedFlag : 0) | static_cast<std::int64_t>(keying);
}

// The newest line takes a free slot, or the first one when both are taken.
void registerSlot(std::int64_t slot) {
  for (auto& s : gReleaseSlots) {
    std::int64_t free = 0;
    if (s.compare_exchange_strong(free, slot)) return;
  }
  gReleaseSlots[0].store(slot);
}

int modemBit(SerialKeying keying) {
  return keying == SerialKeying::kDtr ? TIOCM_DTR : TIOCM_RTS;
}

// The request that puts the line down (on) or up (off); an inverted line
// is keyed with the line low.
unsigned long requestFor(SerialKeying keying, bool down, bool inverted) {
  const bool high = down != inverted;
  if (keying == SerialKeying::kBreak) return high ? TIOCSBRK : TIOCCBRK;
  return high ? TIOCMBIS : TIOCMBIC;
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

void unregister(int fd, SerialKeying keying, bool inverted) {
  for (auto& s : gReleaseSlots) {
    std::int64_t mine = packSlot(fd, keying, inverted);
    s.compare_exchange_strong(mine, 0);
  }
}

}  // namespace

SerialKeyLine::SerialKeyLine(int fd, SerialKeying keying, std::string path,
                             NoticeSink& notices, Ioctl ioctl,
                             RefusalAtOpen refusal, bool inverted,
                             LineRole role)
    : fd_(fd),
      keying_(keying),
      inverted_(inverted),
      role_(role),
      path_(std::move(path)),
      notices_(notices),
      ioctl_(std::move(ioctl)) {
  if (!ioctl_) {
    ioctl_ = [](int f, unsigned long request, int* arg) {
      return ::ioctl(f, request, arg);
    };
  }
  registerSlot(packSlot(fd_, keying_, inverted_));
  // Opening a port raises DTR and RTS; the keyed one goes to key up at once.
  // The break state of the default port is left as found until the first
  // element (an inverted line's key up is the break: set at once); a port
  // the user named is put to key up now, so one that cannot key is refused
  // before the run.
  const bool report = refusal == RefusalAtOpen::kNotice;
  if (keying_ == SerialKeying::kBreak && !inverted_ && report) return;
  if (!setKeyDown(false, report) && !report) {
    // Refused: the port is given back as it was taken, exclusive mode off.
    ::ioctl(fd_, TIOCNXCL);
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
  unregister(fd_, keying_, inverted_);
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
    result = ioctl_(fd_, requestFor(keying_, down, inverted_),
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
  unregister(fd_, keying_, inverted_);
  const std::string role(lineRoleName(role_));
  if (error == EIO || error == ENODEV || error == ENXIO) {
    failure_ = role + " " + path_ + ": the port stopped working (" +
               reason(error) + "), perhaps unplugged";
  } else {
    failure_ = role + " " + path_ + ": the port cannot " + lineName(keying_) +
               " (" + reason(error) + ")";
  }
  if (report) notices_.notice(failure_ + "; going on without the " + role);
}

bool releaseKeyLineFromSignal() noexcept {
  const int savedErrno = errno;
  bool released = false;
  for (auto& s : gReleaseSlots) {
    const std::int64_t slot = s.load();
    if (slot == 0) continue;
    const int fd = static_cast<int>((slot >> 8) - 1);
    const auto keying = static_cast<SerialKeying>(slot & 0x7F);
    const bool inverted = (slot & kInvertedFlag) != 0;
    int bits = modemBit(keying);
    int result;
    do {
      result = keying == SerialKeying::kBreak
                   ? ::ioctl(fd, requestFor(keying, false, inverted))
                   : ::ioctl(fd, requestFor(keying, false, inverted), &bits);
    } while (result < 0 && errno == EINTR);
    ::ioctl(fd, TIOCNXCL);
    released = released || result == 0;
  }
  errno = savedErrno;
  return released;
}

}  // namespace cwsuite
