#include "devices/trace_key_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/keyline/no_key_line.h"
#include "core/system/errors.h"

namespace core {
namespace {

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
  do {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    throw DeviceError("cannot write the key line trace " + path + ": " +
                      std::generic_category().message(errno));
  }
}

TraceKeyLine::~TraceKeyLine() {
  if (on_ && working_) {
    try {
      trace(false);
    } catch (...) {  // the notice could not be written; nothing else to do
    }
  }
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
  // Whole microseconds, written as milliseconds with three decimals.
  const long long micros = clock_.now().time_since_epoch().count() / 1000;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%03lld %s\n",
                              micros / 1000, micros % 1000, on ? "on" : "off");
  if (!writeAll(fd_, line, static_cast<std::size_t>(n))) {
    working_ = false;
    notices_.notice("key line trace " + path_ + ": cannot write (" +
                    std::generic_category().message(errno) +
                    "); tracing stops");
  }
}

}  // namespace core
