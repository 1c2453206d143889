// Which ports the network keyer's device command may move the key line to:
// real serial ports only (a tty with a device behind it: no console, virtual
// terminal, pty or controlling terminal), plus any listed, or none at all.
// Decided from the resolved path and the device's numbers alone: nothing is
// opened. Immutable after construction; any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cwsuite {

class SerialPortPolicy {
 public:
  struct Verdict {
    bool accepted = false;
    std::string resolved;  // the path with every link and ".." resolved
    dev_t device = 0;      // the character device's numbers, when accepted
    std::string why;       // when refused: the reason, to be shown
  };

  // `allowed` (resolved when built) are accepted as well, when they are
  // character devices; `off` refuses everything. `sysRoot` is where the
  // kernel's device tree is (/sys), open for tests.
  SerialPortPolicy(bool off, const std::vector<std::string>& allowed,
                   std::string sysRoot = "/sys");

  Verdict check(const std::string& path) const;

 private:
  bool off_;
  std::vector<std::string> allowed_;
  std::string sysRoot_;
};

}  // namespace cwsuite
