#include "devices/serial_port_policy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cwsuite {
namespace {

std::string resolvedPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return {};
  return buffer;
}

// The controlling terminal's device numbers (field 7 of /proc/self/stat),
// 0 for none.
dev_t controllingTerminal() {
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)),
                  std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 1));
  std::string state;
  long parent = 0, group = 0, session = 0;
  unsigned long tty = 0;
  fields >> state >> parent >> group >> session >> tty;
  // The kernel's encoding: minor in bits 0-7 and 20-31, major in 8-19.
  return makedev((tty >> 8) & 0xfff, (tty & 0xff) | ((tty >> 12) & 0xfff00));
}

// A standard descriptor of this process is a terminal on the same device
// (the terminal it runs in).
bool heldAsStandard(dev_t device) {
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat info{};
    if (::isatty(fd) && ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
        info.st_rdev == device) {
      return true;
    }
  }
  return false;
}

}  // namespace

SerialPortPolicy::SerialPortPolicy(bool off,
                                   const std::vector<std::string>& allowed,
                                   std::string sysRoot)
    : off_(off), sysRoot_(std::move(sysRoot)) {
  for (const std::string& path : allowed) {
    const std::string resolved = resolvedPath(path);
    allowed_.push_back(resolved.empty() ? path : resolved);
  }
}

SerialPortPolicy::Verdict SerialPortPolicy::check(
    const std::string& path) const {
  Verdict verdict;
  if (off_) {
    verdict.why = "the device command is off";
    return verdict;
  }
  verdict.resolved = resolvedPath(path);
  if (verdict.resolved.empty()) {
    verdict.why = "no such port";
    return verdict;
  }
  struct stat info{};
  if (::stat(verdict.resolved.c_str(), &info) != 0 ||
      !S_ISCHR(info.st_mode)) {
    verdict.why = "not a serial port";
    return verdict;
  }
  const dev_t device = info.st_rdev;
  if (device == controllingTerminal() || heldAsStandard(device)) {
    verdict.why = "the terminal linesend runs in";
    return verdict;
  }
  const bool listed = std::find(allowed_.begin(), allowed_.end(),
                                verdict.resolved) != allowed_.end();
  if (!listed) {
    // A serial port is a tty with hardware behind it: the kernel gives its
    // class entry a device link, which consoles, virtual terminals, ptys and
    // /dev/tty lack.
    const std::string entry = sysRoot_ + "/dev/char/" +
                              std::to_string(major(device)) + ":" +
                              std::to_string(minor(device));
    const std::string classPath = resolvedPath(entry);
    struct stat linked{};
    if (classPath.find("/tty/") == std::string::npos ||
        ::stat((entry + "/device").c_str(), &linked) != 0) {
      verdict.why = "not a serial port";
      return verdict;
    }
  }
  verdict.accepted = true;
  verdict.device = device;
  return verdict;
}

}  // namespace cwsuite
