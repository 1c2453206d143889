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

namespace core {
namespace {

// The trace a signal path closes: its descriptor (-1 when none is open) and
// whether its last line says "on".
std::atomic<int> gSignalTraceFd{-1};
std::atomic<bool> gSignalTraceOn{false};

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
                           NoticeSink& notices)
    : path_(path), clock_(clock), notices_(notices) {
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
    throw DeviceError("cannot write the key line trace " + path + ": " +
                      std::generic_category().message(errno));
  }
  gSignalTraceFd = fd_;
  gSignalTraceOn = false;
}

TraceKeyLine::~TraceKeyLine() {
  if (on_ && working_) {
    try {
      trace(false);
    } catch (...) {  // the notice could not be written; nothing else to do
    }
  }
  int mine = fd_;
  gSignalTraceFd.compare_exchange_strong(mine, -1);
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
  if (on) gSignalTraceOn = true;
  // A stop's signal path has written this "off" already: on and off keep
  // alternating in the file.
  if (!on && gSignalTraceFd.load() == fd_ && !gSignalTraceOn.load()) return;
  // Whole microseconds, written as milliseconds with three decimals.
  const long long micros = clock_.now().time_since_epoch().count() / 1000;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%03lld %s\n",
                              micros / 1000, micros % 1000, on ? "on" : "off");
  if (!writeAll(fd_, line, static_cast<std::size_t>(n))) {
    working_ = false;
    gSignalTraceOn = false;
    notices_.loss("key line trace " + path_ + ": cannot write (" +
                  std::generic_category().message(errno) + "); the first " +
                  std::to_string(changes_) +
                  " changes are kept, the rest is lost");
    return;
  }
  ++changes_;
  if (!on) gSignalTraceOn = false;
}

bool closeTraceFromSignal() noexcept {
  const int fd = gSignalTraceFd.load();
  if (fd < 0 || !gSignalTraceOn.exchange(false)) return false;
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

}  // namespace core
