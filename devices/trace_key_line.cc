#include "devices/trace_key_line.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"

namespace cwsuite {
namespace {

// The traces a signal path closes (the key line's and PTT's): each one's
// descriptor (-1 for a free slot) and whether its last line says "on".
constexpr int kTraceSlots = 2;
std::atomic<int> gSignalTraceFd[kTraceSlots] = {-1, -1};
std::atomic<bool> gSignalTraceOn[kTraceSlots];

// The first free slot, or the first one when both are taken.
int takeSlot(int fd) {
  for (int i = 0; i < kTraceSlots; ++i) {
    int free = -1;
    if (gSignalTraceFd[i].compare_exchange_strong(free, fd)) return i;
  }
  gSignalTraceFd[0] = fd;
  return 0;
}

// Writes " off" with the monotonic time now into the slot's trace when its
// last line says "on". Async-signal-safe.
bool closeSlotFromSignal(int slot);

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TraceKeyLine::TraceKeyLine(const std::string& path, const Clock& clock,
                           NoticeSink& notices, LineRole role)
    : path_(path), role_(lineRoleName(role)), clock_(clock), notices_(notices) {
  // Without blocking: a FIFO with no reader yet (ENXIO) is tried again
  // every 10 ms, a wait any signal that ends the program ends.
  for (;;) {
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      break;
    }
    if (errno == ENXIO) {
      ::poll(nullptr, 0, 10);
    } else if (errno != EINTR) {
      break;
    }
  }
  if (fd_ < 0) {
    throw DeviceError("cannot write the " + role_ + " trace " + path + ": " +
                      std::generic_category().message(errno));
  }
  slot_ = takeSlot(fd_);
}

TraceKeyLine::~TraceKeyLine() {
  if (on_ && working_) {
    try {
      trace(false);
    } catch (...) {  // the notice could not be written; nothing else to do
    }
  }
  int mine = fd_;
  if (gSignalTraceFd[slot_].load() == fd_) gSignalTraceOn[slot_] = false;
  gSignalTraceFd[slot_].compare_exchange_strong(mine, -1);
  ::close(fd_);
}

std::uint16_t TraceKeyLine::readLineControl() { return kPlainLineControl; }

void TraceKeyLine::writeLineControl(std::uint16_t value) {
  const bool on = (value & kBreakBit) != 0;
  if (on == on_ || !working_) return;
  trace(on);
}

void TraceKeyLine::trace(bool on) {
  on_ = on;
  // Marked on before the line is written, so a signal in between still
  // closes the trace with "off".
  std::atomic<bool>& signalOn = gSignalTraceOn[slot_];
  if (on) signalOn = true;
  // A stop's signal path has written this "off" already: on and off keep
  // alternating in the file.
  if (!on && gSignalTraceFd[slot_].load() == fd_ && !signalOn.load()) return;
  // Whole microseconds, written as milliseconds with three decimals.
  const long long micros = clock_.now().time_since_epoch().count() / 1000;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%03lld %s\n",
                              micros / 1000, micros % 1000, on ? "on" : "off");
  if (!writeAll(fd_, line, static_cast<std::size_t>(n))) {
    working_ = false;
    signalOn = false;
    notices_.loss(role_ + " trace " + path_ + ": cannot write (" +
                  std::generic_category().message(errno) + "); the first " +
                  std::to_string(changes_) +
                  " changes are kept, the rest is lost");
    return;
  }
  ++changes_;
  if (!on) signalOn = false;
}

bool closeTraceFromSignal() noexcept {
  bool written = false;
  for (int slot = 0; slot < kTraceSlots; ++slot) {
    written = closeSlotFromSignal(slot) || written;
  }
  return written;
}

namespace {

bool closeSlotFromSignal(int slot) {
  const int fd = gSignalTraceFd[slot].load();
  if (fd < 0 || !gSignalTraceOn[slot].exchange(false)) return false;
  const int savedErrno = errno;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The same form as trace(): milliseconds with three decimals, built by hand
  // because a signal handler may not call printf.
  long long micros =
      static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  char digits[32];
  int n = 0;
  int place = 0;
  do {  // the digits from the last, the point after the third
    if (place == 3) digits[n++] = '.';
    digits[n++] = static_cast<char>('0' + micros % 10);
    micros /= 10;
    ++place;
  } while (place < 4 || micros > 0);
  char line[48];
  int length = 0;
  while (n > 0) line[length++] = digits[--n];
  for (const char c : {' ', 'o', 'f', 'f', '\n'}) line[length++] = c;
  const bool written = writeAll(fd, line, static_cast<std::size_t>(length));
  errno = savedErrno;
  return written;
}

}  // namespace
}  // namespace cwsuite
