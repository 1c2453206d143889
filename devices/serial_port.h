// Opening a serial port for keying, and taking it for this program alone:
// an advisory lock on the device (flock) and the tty's exclusive mode
// (TIOCEXCL), both dropped by the kernel when the last descriptor closes,
// however the program ends. Program thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/system/errors.h"

namespace cwsuite {

// Why a port could not be had; what() is the message for the user, naming
// the port.
class PortOpenError : public DeviceError {
 public:
  enum class Cause { kMissing, kPermission, kInUse, kNotATty, kOther };
  PortOpenError(Cause cause, const std::string& message)
      : DeviceError(message), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// Opens `path` (O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), checks that it
// is a tty and takes it exclusively; returns the descriptor, which holds the
// lock until it is closed. Throws PortOpenError: missing, permission denied
// (naming the group to join), in use (naming the program that holds it),
// not a tty, other causes.
// Messages name the port as `role` ("key line" or "PTT line").
int openSerialPort(const std::string& path, std::string_view role = "key line");

// Turns off the port's hang-up on close (HUPCL), under which the kernel
// drops DTR and RTS when the port is closed: an interface keyed with the
// line low would be keyed then. Returns true when it was on and is now off;
// false when it was off already or the port has no such setting.
bool clearHangUpOnClose(int fd);

// The program holding an advisory lock on `path`'s device, as
// "NAME (process PID)", or "" when no lock is found.
std::string portHolder(const std::string& path);

// The group whose members may open `path`, when this process is not in it:
// the device's own group; "dialout" (the usual one) when the device's group
// is unknown or already ours.
std::string groupToJoin(const std::string& path);

}  // namespace cwsuite
